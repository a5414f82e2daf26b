/*
 * Reads and writes suppliers through BaseRepository. list builds a PostgREST query on the
 * suppliers table, while create, update, setStatus, setPhoto and remove each call a named backend
 * procedure with p_-prefixed JSON parameters. fieldParams maps SupplierFields to the parameters
 * that create and update share. searchFilter turns free text into an or-filter, which list
 * attaches only when the term normalizes to something.
 */
#include "features/suppliers/data/suppliers_repository.h"

#include "shared/utils/search_text.h"

namespace {

// Absent optional texts go as JSON null through jsonOrNull, while name and document are always
// sent as strings, even when empty.
QJsonObject fieldParams(const SupplierFields &fields)
{
    return {
        {QStringLiteral("p_name"), fields.name},
        {QStringLiteral("p_trade_name"), jsonOrNull(fields.tradeName)},
        {QStringLiteral("p_document"), fields.document},
        {QStringLiteral("p_phone"), jsonOrNull(fields.phone)},
        {QStringLiteral("p_email"), jsonOrNull(fields.email)},
        {QStringLiteral("p_address"), jsonOrNull(fields.address)},
        {QStringLiteral("p_notes"), jsonOrNull(fields.notes)},
    };
}

} // namespace

SuppliersRepository::SuppliersRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

// The normalized term t yields "name_search.ilike.%t%,trade_name_search.ilike.%t%,document.eq.t",
// so the names match t anywhere and the document only matches exactly.
std::optional<QString> SuppliersRepository::searchFilter(const QString &search)
{
    const QString term = normalizeSearchTerm(search);
    // A blank term adds no filter, so list then returns every supplier of the chosen status.
    if (term.isEmpty())
        return std::nullopt;
    const QString contains = QLatin1Char('%') + term + QLatin1Char('%');
    return QStringLiteral("name_search.ilike.") + contains
           + QStringLiteral(",trade_name_search.ilike.") + contains
           + QStringLiteral(",document.eq.") + term;
}

QCoro::Task<QList<Supplier>> SuppliersRepository::list(QString search, QString status) const
{
    PostgrestQuery query = from(QStringLiteral("suppliers"));
    query.select();
    // The or-group and the status equality are combined, so a row must match the search and also
    // have that status.
    if (const std::optional<QString> filter = searchFilter(search))
        query.orFilter(*filter);
    if (!status.isEmpty())
        query.eq(QStringLiteral("status"), status);
    query.order(QStringLiteral("name"));
    const QJsonArray found = co_await rows(std::move(query));
    QList<Supplier> suppliers;
    suppliers.reserve(found.size());
    // Capacity is reserved from the array size, and each JSON row becomes one Supplier in the
    // server's name order.
    for (const QJsonValue &row : found)
        suppliers.append(Supplier::fromJson(row.toObject()));
    co_return suppliers;
}

QCoro::Task<QString> SuppliersRepository::create(SupplierFields fields) const
{
    const QJsonObject created
        = co_await rpc<QJsonObject>(QStringLiteral("create_supplier"), fieldParams(fields));
    // The new id is read from the returned object's "id" key; a missing key gives an empty string.
    co_return created.value(QStringLiteral("id")).toString();
}

QCoro::Task<void> SuppliersRepository::update(QString supplierId, SupplierFields fields) const
{
    QJsonObject params = fieldParams(fields);
    // update sends the same parameters as create, plus the supplier id.
    params.insert(QStringLiteral("p_supplier_id"), supplierId);
    co_await rpc<void>(QStringLiteral("update_supplier"), params);
}

QCoro::Task<void> SuppliersRepository::setStatus(QString status, QString supplierId) const
{
    // Built apart: GCC 12 miscompiles a braced list of literals inside a co_await.
    const QJsonObject params{{QStringLiteral("p_supplier_id"), supplierId},
                             {QStringLiteral("p_status"), status}};
    co_await rpc<void>(QStringLiteral("set_supplier_status"), params);
}

QCoro::Task<void> SuppliersRepository::setPhoto(std::optional<QString> photoPath,
                                                QString supplierId) const
{
    // Built apart: GCC 12 miscompiles a braced list of literals inside a co_await.
    const QJsonObject params{{QStringLiteral("p_supplier_id"), supplierId},
                             {QStringLiteral("p_photo_path"), jsonOrNull(photoPath)}};
    co_await rpc<void>(QStringLiteral("set_supplier_photo"), params);
}

QCoro::Task<void> SuppliersRepository::remove(QString supplierId) const
{
    // Built apart: GCC 12 miscompiles a braced list of literals inside a co_await.
    const QJsonObject params{{QStringLiteral("p_supplier_id"), supplierId}};
    // Calls delete_supplier_hard, a different procedure from set_supplier_status, which only
    // changes the status.
    co_await rpc<void>(QStringLiteral("delete_supplier_hard"), params);
}
