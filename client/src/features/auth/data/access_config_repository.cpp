/*
 * Reads the single app_config row with id 1 before anyone signs in. configRow fetches only the
 * columns a caller names, and each public method passes its column list and hands the row to its
 * model's parser. When no row matches, maybeSingle gives no value and an empty object is parsed
 * instead, so each parser falls back to its defaults.
 */
#include "features/auth/data/access_config_repository.h"

#include "shared/data/postgrest_query.h"
#include "shared/data/supabase_client.h"

AccessConfigRepository::AccessConfigRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<QJsonObject> AccessConfigRepository::configRow(QString columns) const
{
    // Kept in a local: the query must outlive the request it sends.
    PostgrestQuery query = client().from(QStringLiteral("app_config"));
    query.select(columns).eq(QStringLiteral("id"), 1);
    const std::optional<QJsonObject> row = co_await query.maybeSingle();
    co_return row.value_or(QJsonObject());
}

QCoro::Task<PolicyAddresses> AccessConfigRepository::policyAddresses() const
{
    const QJsonObject row
        = co_await configRow(QStringLiteral("privacy_url,terms_url,play_store_link,download_link"));
    co_return PolicyAddresses::fromJson(row);
}

QCoro::Task<MaintenanceState> AccessConfigRepository::maintenance() const
{
    const QJsonObject row
        = co_await configRow(QStringLiteral("maintenance_enabled,maintenance_message"));
    co_return MaintenanceState::fromJson(row);
}
