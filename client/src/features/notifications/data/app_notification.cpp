/*
 * Parses one notification from a JSON object. The id must be non-empty and both instants must
 * parse, or a StateError is thrown; title and body default to empty strings.
 */
#include "features/notifications/data/app_notification.h"

#include "shared/errors/state_error.h"

namespace {

// Parses the value as an ISO date with milliseconds; a missing or malformed value throws with the
// key's name, and a valid one is converted to local time.
QDateTime requiredInstant(const QJsonObject &json, const QString &key)
{
    const QDateTime instant = QDateTime::fromString(json.value(key).toString(), Qt::ISODateWithMs);
    if (!instant.isValid())
        throw StateError(QStringLiteral("Notificação sem %1 válido.").arg(key));
    return instant.toLocalTime();
}

} // namespace

AppNotification AppNotification::fromJson(const QJsonObject &json)
{
    AppNotification notification;
    notification.id = json.value(QLatin1String("id")).toString();
    if (notification.id.isEmpty())
        throw StateError(QStringLiteral("Notificação sem id."));
    notification.title = json.value(QLatin1String("title")).toString();
    notification.body = json.value(QLatin1String("body")).toString();
    notification.createdAt = requiredInstant(json, QStringLiteral("created_at"));
    notification.expiresAt = requiredInstant(json, QStringLiteral("expires_at"));
    return notification;
}
