/*
 * Serves the signed-in user's session through backend procedures, each called by the
 * BaseRepository `rpc` helper. `loadContext` probes connectivity first and throws the offline
 * failure without calling the backend, then builds a `SessionContext` from the returned object.
 * The other two calls expect no result.
 */
#include "shared/data/supabase_session_repository.h"

#include "shared/errors/map_error.h"
#include "shared/services/connectivity_service.h"

SupabaseSessionRepository::SupabaseSessionRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<SessionContext> SupabaseSessionRepository::loadContext()
{
    // Probing first turns a dead connection into the offline message at once, instead of a
    // ten-second wait that would end in a time-out.
    const bool online = co_await ConnectivityService::hasInternet();
    if (!online)
        throw offlineFailure();
    QString procedure = QStringLiteral("get_session_context");
    const QJsonObject context = co_await rpc<QJsonObject>(std::move(procedure));
    co_return SessionContext::fromJson(context);
}

QCoro::Task<void> SupabaseSessionRepository::acceptInvitation()
{
    QString procedure = QStringLiteral("accept_invitation");
    co_await rpc<void>(std::move(procedure));
}

QCoro::Task<void> SupabaseSessionRepository::createOwnOrganization(QString organizationName,
                                                                   QString ownerName)
{
    QString procedure = QStringLiteral("create_own_organization");
    // Surrounding spaces are trimmed, so a name of only spaces is sent as an empty string.
    QJsonObject params{{QStringLiteral("p_name"), organizationName.trimmed()},
                       {QStringLiteral("p_owner_name"), ownerName.trimmed()}};
    co_await rpc<void>(std::move(procedure), std::move(params));
}
