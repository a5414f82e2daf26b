/*
 * Builds the immutable SessionContext from the session JSON: profile fields, organization,
 * permission codes, member count and maintenance notice. Wrong or missing types give empty
 * strings, false, 0 or no photo, because each read goes through QJsonValue's defaulting
 * conversions. textForm makes every permission element a string so that the QSet<QString> lookups
 * match.
 */
#include "shared/models/session_context.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace {

// Codes arrive as texts, but an older or hand-edited row may hold numbers or flags: the
// permission set compares texts, so every element is turned into its text form.
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers below 9e15 stay exactly representable, so they print through qint64 with
        // every digit. For example, 1234567.0 gives "1234567" rather than the "1.23457e+06" of
        // QString::number's default double format. Other numbers print as doubles; for example,
        // 1.5 gives "1.5".
        if (std::trunc(number) == number && std::abs(number) < 9.0e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
    case QJsonValue::Object:
    case QJsonValue::Undefined:
        // Arrays, objects and undefined all become the empty string, so they collapse into a
        // single empty permission.
        break;
    }
    return {};
}

} // namespace

SessionContext SessionContext::fromJson(const QJsonObject &json)
{
    SessionContext context;
    context.m_profileId = json.value(QLatin1String("profile_id")).toString();
    context.m_name = json.value(QLatin1String("name")).toString();
    context.m_email = json.value(QLatin1String("email")).toString();
    const QJsonValue photo = json.value(QLatin1String("photo_path"));
    // A null or non-string photo leaves the path absent rather than empty.
    if (photo.isString())
        context.m_photoPath = photo.toString();
    context.m_isAdmin = json.value(QLatin1String("is_admin")).toBool();
    context.m_isOwner = json.value(QLatin1String("is_owner")).toBool();

    // A nested value that is not an object reads as an empty object.
    const QJsonObject organization = json.value(QLatin1String("organization")).toObject();
    context.m_organizationId = organization.value(QLatin1String("id")).toString();
    context.m_organizationName = organization.value(QLatin1String("name")).toString();

    const QJsonArray permissions = json.value(QLatin1String("permissions")).toArray();
    for (const QJsonValue &code : permissions)
        context.m_permissions.insert(textForm(code));

    const QJsonValue users = json.value(QLatin1String("usage")).toObject().value(QLatin1String("users"));
    // Only a number counts, truncated toward zero; for example, 4.9 gives 4. Anything else leaves
    // 0.
    if (users.isDouble())
        context.m_memberCount = static_cast<qint64>(std::trunc(users.toDouble()));

    const QJsonObject maintenance = json.value(QLatin1String("maintenance")).toObject();
    // A missing maintenance object gives false and an empty message.
    context.m_maintenanceEnabled = maintenance.value(QLatin1String("enabled")).toBool();
    context.m_maintenanceMessage = maintenance.value(QLatin1String("message")).toString();
    return context;
}
