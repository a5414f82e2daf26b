/*
 * Loads an organization's `settings` column by its id with `single` and turns it into StoreData.
 */
#include "features/sales/data/store_data_repository.h"

StoreDataRepository::StoreDataRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<StoreData> StoreDataRepository::load(QString organizationId) const
{
    PostgrestQuery query = from(QStringLiteral("organizations"));
    query.select(QStringLiteral("settings")).eq(QStringLiteral("id"), organizationId);
    const QJsonObject row = co_await single(std::move(query));
    // A row whose settings lack a `store` object gives the empty record.
    co_return StoreData::fromSettings(row.value(QLatin1String("settings")));
}
