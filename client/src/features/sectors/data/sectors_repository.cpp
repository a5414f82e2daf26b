/*
 * Maps each sector operation onto one of two backend tables picked by tableOf, so a single flag
 * decides whether product or withdrawal sectors are read or written. Listing and writes build a
 * PostgrestQuery through the base repository's from() and await rows or writeRows. Deletion
 * instead calls the backend procedure delete_sector with the id and the same flag.
 */
#include "features/sectors/data/sectors_repository.h"

SectorsRepository::SectorsRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

// True gives product_sectors and false gives withdrawal_sectors; every method here goes through
// this one mapping.
QString SectorsRepository::tableOf(bool productSector)
{
    return productSector ? QStringLiteral("product_sectors") : QStringLiteral("withdrawal_sectors");
}

QCoro::Task<QList<Sector>> SectorsRepository::list(bool productSector) const
{
    PostgrestQuery query = from(tableOf(productSector));
    // The server sorts by name and applies no status filter, so inactive sectors are listed as
    // well.
    query.select().order(QStringLiteral("name"));
    const QJsonArray found = co_await rows(std::move(query));
    QList<Sector> sectors;
    sectors.reserve(found.size());
    for (const QJsonValue &row : found)
        sectors.append(Sector::fromJson(row.toObject(), productSector));
    co_return sectors;
}

QCoro::Task<void> SectorsRepository::create(bool productSector, QString name,
                                            QString organizationId) const
{
    PostgrestQuery query = from(tableOf(productSector));
    // The name is trimmed before storing; an empty or duplicate name is not checked here.
    query.insert(QJsonObject{{QStringLiteral("name"), name.trimmed()},
                             {QStringLiteral("organization_id"), organizationId}});
    co_await writeRows(std::move(query));
}

QCoro::Task<void> SectorsRepository::update(QString id, bool productSector, QString name,
                                            QString status) const
{
    PostgrestQuery query = from(tableOf(productSector));
    // The id filter limits the write to that row, and the status is written exactly as given.
    query
        .update(QJsonObject{{QStringLiteral("name"), name.trimmed()},
                            {QStringLiteral("status"), status}})
        .eq(QStringLiteral("id"), id);
    co_await writeRows(std::move(query));
}

QCoro::Task<void> SectorsRepository::remove(QString sectorId, bool productSector) const
{
    // Built apart: GCC 12 miscompiles a braced list of literals inside a co_await.
    const QJsonObject params{{QStringLiteral("p_sector_id"), sectorId},
                             {QStringLiteral("p_is_product_sector"), productSector}};
    // The flag tells the procedure which kind of sector the id belongs to.
    co_await rpc<void>(QStringLiteral("delete_sector"), params);
}
