/*
 * Reads and writes units of measure through the backend. list fetches the units table ordered by
 * name, create and update write the row's fields directly, and remove goes through a backend
 * procedure. Names are trimmed before sending, and symbols pass through symbolValue, so an absent
 * symbol and a blank one are both stored as null.
 */
#include "features/units/data/units_repository.h"

namespace {

// A blank symbol is no symbol.
QJsonValue symbolValue(const std::optional<QString> &symbol)
{
    // Whitespace-only input such as "  " trims to empty and so becomes a JSON null rather than an
    // empty string.
    const QString trimmed = symbol.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

} // namespace

UnitsRepository::UnitsRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<QList<Unit>> UnitsRepository::list() const
{
    PostgrestQuery query = from(QStringLiteral("units"));
    // The backend returns the rows already ordered by name, so the loop below keeps that order and
    // does no sorting.
    query.select().order(QStringLiteral("name"));
    const QJsonArray found = co_await rows(std::move(query));
    QList<Unit> units;
    units.reserve(found.size());
    for (const QJsonValue &row : found)
        units.append(Unit::fromJson(row.toObject()));
    co_return units;
}

QCoro::Task<void> UnitsRepository::create(bool allowsDecimal, QString name, QString organizationId,
                                          std::optional<QString> symbol) const
{
    PostgrestQuery query = from(QStringLiteral("units"));
    // The insert carries no status field, so the new row's status is left to the table.
    query.insert(QJsonObject{{QStringLiteral("name"), name.trimmed()},
                             {QStringLiteral("symbol"), symbolValue(symbol)},
                             {QStringLiteral("allows_decimal"), allowsDecimal},
                             {QStringLiteral("organization_id"), organizationId}});
    co_await writeRows(std::move(query));
}

QCoro::Task<void> UnitsRepository::update(bool allowsDecimal, QString id, QString name,
                                          QString status, std::optional<QString> symbol) const
{
    PostgrestQuery query = from(QStringLiteral("units"));
    // Every editable field is sent on each update, and the id filter limits the change to that one
    // row. The caller passes the status to keep or to set.
    query
        .update(QJsonObject{{QStringLiteral("name"), name.trimmed()},
                            {QStringLiteral("symbol"), symbolValue(symbol)},
                            {QStringLiteral("allows_decimal"), allowsDecimal},
                            {QStringLiteral("status"), status}})
        .eq(QStringLiteral("id"), id);
    co_await writeRows(std::move(query));
}

QCoro::Task<void> UnitsRepository::remove(QString unitId) const
{
    // Built apart: GCC 12 miscompiles a braced list of literals inside a co_await.
    const QJsonObject params{{QStringLiteral("p_unit_id"), unitId}};
    // The unit id reaches the procedure as p_unit_id, and the procedure decides whether the
    // deletion goes through.
    co_await rpc<void>(QStringLiteral("delete_unit"), params);
}
