/*
 * Counts rows for the settings hub's cards. Each count key maps to one or more tables, and
 * loadCounts sums one count query per table through the base repository's from and count, issued
 * one after another. Keys are handled independently, so a failure drops only that key from the
 * returned hash.
 */
#include "features/settings/data/hub_counts_repository.h"

#include <QDebug>

namespace {

// The tables each key sums. Members are counted while they belong to the organization.
QStringList tablesOf(const QString &key)
{
    static const QHash<QString, QStringList> tables = {
        {QStringLiteral("users"), {QStringLiteral("profiles")}},
        {QStringLiteral("sectors"),
         {QStringLiteral("product_sectors"), QStringLiteral("withdrawal_sectors")}},
        {QStringLiteral("units"), {QStringLiteral("units")}},
        {QStringLiteral("customers"), {QStringLiteral("customers")}},
        {QStringLiteral("suppliers"), {QStringLiteral("suppliers")}},
        {QStringLiteral("promotions"), {QStringLiteral("promotions")}},
        {QStringLiteral("payments"), {QStringLiteral("payment_methods")}},
    };
    // An unknown key yields an empty list, which loadCounts skips without querying.
    return tables.value(key);
}

} // namespace

HubCountsRepository::HubCountsRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<QHash<QString, qint64>> HubCountsRepository::loadCounts(QStringList keys) const
{
    QHash<QString, qint64> counts;
    for (const QString &key : keys) {
        const QStringList tables = tablesOf(key);
        if (tables.isEmpty())
            continue;
        try {
            // The sectors key sums two tables: counts of 4 and 3 give 7. A throw on the second
            // table discards the partial total, so the key is left out rather than reported as 4.
            qint64 total = 0;
            for (const QString &table : tables) {
                PostgrestQuery query = from(table);
                // Only the users key gets the is-filter on deleted_at with an empty QVariant,
                // restricting which profiles are counted.
                if (key == QLatin1String("users"))
                    query.is(QStringLiteral("deleted_at"), QVariant());
                total += co_await count(std::move(query));
            }
            counts.insert(key, total);
        } catch (const std::exception &error) {
            qDebug().noquote() << QStringLiteral("HubCountsRepository: falha ao contar %1: %2")
                                      .arg(key, QString::fromUtf8(error.what()));
        }
    }
    co_return counts;
}
