/*
 * load gathers the announcement from the app configuration, the active and unexpired notices
 * newest first, and the signed-in user's dismissals. It then passes them through visibleQueue.
 * dismiss records a dismissal for the signed-in user.
 */
#include "features/notifications/data/notifications_repository.h"

#include "features/notifications/data/visible_queue.h"
#include "shared/data/postgrest_query.h"
#include "shared/data/supabase_auth.h"
#include "shared/data/supabase_client.h"
#include "shared/repositories/app_config_repository.h"

#include <QJsonArray>

NotificationsRepository::NotificationsRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<NotificationsData> NotificationsRepository::load() const
{
    NotificationsData data;

    const AppConfigRepository config(&client());
    // An empty announcement leaves the optional unset, so hasStatic is false.
    const QString announcement = co_await config.notificationsAnnouncement();
    if (!announcement.isEmpty())
        data.announcement = announcement;

    // The server filters expiry against the UTC clock; visibleQueue checks again against the local
    // clock.
    const QString nowUtc = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    PostgrestQuery notices = from(QStringLiteral("app_notifications"));
    notices.select(QStringLiteral("id,title,body,created_at,expires_at"))
        .eq(QStringLiteral("active"), true)
        .gt(QStringLiteral("expires_at"), nowUtc)
        .order(QStringLiteral("created_at"), PostgrestQuery::Direction::Descending);
    const QJsonArray noticeRows = co_await rows(std::move(notices));
    QList<AppNotification> all;
    for (const QJsonValue &value : noticeRows)
        all.append(AppNotification::fromJson(value.toObject()));

    QSet<QString> dismissed;
    const std::optional<AuthUser> user = client().auth().currentUser();
    // Dismissals are read only when someone is signed in and there are notices to filter;
    // otherwise the set stays empty.
    if (user && !all.isEmpty()) {
        PostgrestQuery dismissals = from(QStringLiteral("app_notification_dismissals"));
        dismissals.select(QStringLiteral("notification_id"))
            .eq(QStringLiteral("auth_user_id"), user->id());
        const QJsonArray dismissalRows = co_await rows(std::move(dismissals));
        for (const QJsonValue &value : dismissalRows)
            dismissed.insert(value.toObject().value(QLatin1String("notification_id")).toString());
    }

    data.queue = visibleQueue(all, dismissed, QDateTime::currentDateTime());
    co_return data;
}

QCoro::Task<void> NotificationsRepository::dismiss(QString notificationId) const
{
    const std::optional<AuthUser> user = client().auth().currentUser();
    if (!user)
        co_return;
    PostgrestQuery query = from(QStringLiteral("app_notification_dismissals"));
    // Written as an upsert of the pair of notice id and auth user id.
    query.upsert(QJsonObject{{QStringLiteral("notification_id"), notificationId},
                             {QStringLiteral("auth_user_id"), user->id()}});
    co_await query.execute();
}
