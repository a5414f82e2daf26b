/*
 * Builds the sales data reads and the argument objects of the sales procedures. Table reads start
 * from `from`, select one of the two column lists below, add filters, and await `rows`; procedure
 * calls first build their arguments through `sales_params`, then await `rpc`. Product reads are
 * handed to the catalog repository member, which is built on the same client. The `sales_params`
 * functions are pure, so the exact argument shape depends only on their inputs.
 */
#include "features/sales/data/sales_repository.h"

#include "shared/data/wire_format.h"
#include "shared/errors/backend_error.h"
#include "shared/models/catalog_values.h"
#include "shared/utils/formats.h"

#include <QJsonArray>

namespace {

// The customer's name comes embedded under `customer`, and the seller's name and photo come under
// `seller` through the named foreign key, which selects that relation from `profiles`.
const QString listColumns
    = QStringLiteral("*, customer:customers(name), "
                     "seller:profiles!sales_created_by_profiles_fkey(name, photo_path)");
// Extends `listColumns`, so a detail read carries everything a list row does plus each line with
// its product and service name, and every installment.
const QString detailColumns = listColumns
                              + QStringLiteral(", sale_items(*, product:products(name), "
                                               "service:services(name)), sale_installments(*)");
// The cap `listSales` applies after ordering newest first, so sales beyond the 200 newest that
// match the filter are not read.
constexpr int listLimit = 200;

// Only the identifiers that are set go into the line, and a discount of 0 or below sends no key.
// Example: product "p1", quantity 2, discount 0 gives {"product_id":"p1","quantity":2}.
QJsonObject itemJson(const SaleItemInput &item)
{
    QJsonObject line;
    if (item.productId)
        line.insert(QStringLiteral("product_id"), *item.productId);
    if (item.serviceId)
        line.insert(QStringLiteral("service_id"), *item.serviceId);
    line.insert(QStringLiteral("quantity"), item.quantity);
    if (item.discount > 0)
        line.insert(QStringLiteral("discount"), item.discount);
    return line;
}

// A default QJsonValue is JSON null, so `p_due_date` is sent as null for every other payment code
// and for a pending sale without a date.
QJsonValue dueDateOf(const SaleInput &input)
{
    if (input.paymentMethod != QLatin1String("pending") || !input.dueDate)
        return QJsonValue();
    // The chosen calendar day without a zone: the backend reads it in the organization's zone, so
    // a computer set to another zone than the shop's cannot move the due date by a day.
    return wire::calendarDateText(*input.dueDate);
}

} // namespace

namespace sales_params {

// The lines are sent in the form's order.
QJsonObject create(const SaleInput &input)
{
    QJsonArray items;
    for (const SaleItemInput &item : input.items)
        items.append(itemJson(item));
    QJsonObject params{
        {QStringLiteral("p_items"), items},
        {QStringLiteral("p_customer_id"), jsonOrNull(input.customerId)},
        {QStringLiteral("p_payment_method"), input.paymentMethod},
        {QStringLiteral("p_notes"), jsonOrNull(trimmedOrNone(input.notes.value_or(QString())))},
        {QStringLiteral("p_discount"), input.discount},
        {QStringLiteral("p_due_date"), dueDateOf(input)},
    };
    // An empty id leaves the key out entirely, rather than sending an empty string.
    if (!input.requestId.isEmpty())
        params.insert(QStringLiteral("p_request_id"), input.requestId);
    return params;
}

QJsonObject installments(const QString &saleId, const QString &paymentMethodId, int installments,
                         double total)
{
    return {
        {QStringLiteral("p_sale_id"), saleId},
        {QStringLiteral("p_payment_method_id"), paymentMethodId},
        {QStringLiteral("p_installments"), installments},
        {QStringLiteral("p_total"), total},
    };
}

// The justification is trimmed, so one made only of blanks reaches the backend as empty.
QJsonObject cancel(const QString &saleId, const QString &justification)
{
    return {
        {QStringLiteral("p_sale_id"), saleId},
        {QStringLiteral("p_justification"), justification.trimmed()},
    };
}

} // namespace sales_params

// The catalog shares this repository's client, so product reads go over the same connection.
SalesRepository::SalesRepository(SupabaseClient *client)
    : BaseRepository(client)
    , m_catalog(client)
{}

// Each filter is added only when given. The time bounds go as UTC instants, and both bounds are
// inclusive (gte/lte). Sorting happens before the limit, so the 200 kept are the newest matches.
QCoro::Task<QList<Sale>> SalesRepository::listSales(SaleFilter filter) const
{
    PostgrestQuery query = from(QStringLiteral("sales"));
    query.select(listColumns);
    if (!filter.status.isEmpty())
        query.eq(QStringLiteral("status"), filter.status);
    if (filter.start)
        query.gte(QStringLiteral("sold_at"), wire::utcInstantText(*filter.start));
    if (filter.end)
        query.lte(QStringLiteral("sold_at"), wire::utcInstantText(*filter.end));
    if (filter.minTotal)
        query.gte(QStringLiteral("total"), *filter.minTotal);
    if (filter.maxTotal)
        query.lte(QStringLiteral("total"), *filter.maxTotal);
    query.order(QStringLiteral("sold_at"), PostgrestQuery::Direction::Descending).limit(listLimit);
    co_return recordsOf<Sale>(co_await rows(std::move(query)));
}

// `limit(1)` keeps the read to one row. An empty answer throws with the same text as code and
// message.
QCoro::Task<Sale> SalesRepository::getById(QString id) const
{
    PostgrestQuery query = from(QStringLiteral("sales"));
    query.select(detailColumns).eq(QStringLiteral("id"), id).limit(1);
    const QJsonArray found = co_await rows(std::move(query));
    if (found.isEmpty())
        throw BackendError(QStringLiteral("ERR_NOT_FOUND"), QStringLiteral("ERR_NOT_FOUND"));
    co_return Sale::fromJson(found.first().toObject());
}

// Arguments are built in locals before each co_await: GCC 12 cannot keep a temporary alive
// across the suspension of the awaited call.

QCoro::Task<Sale> SalesRepository::create(SaleInput input) const
{
    // The procedure's returned object is parsed as a whole Sale. Its lines are present only if
    // that object embeds them.
    const QJsonObject params = sales_params::create(input);
    const QJsonObject created = co_await rpc<QJsonObject>(QStringLiteral("create_sale"), params);
    co_return Sale::fromJson(created);
}

QCoro::Task<void> SalesRepository::createInstallments(QString saleId, QString paymentMethodId,
                                                      int installments, double total) const
{
    const QJsonObject params
        = sales_params::installments(saleId, paymentMethodId, installments, total);
    co_await rpc<void>(QStringLiteral("create_sale_installments"), params);
}

QCoro::Task<void> SalesRepository::cancel(QString saleId, QString justification) const
{
    const QJsonObject params = sales_params::cancel(saleId, justification);
    co_await rpc<void>(QStringLiteral("cancel_sale"), params);
}

// The product comes through the catalog's barcode search, so it is read the way the catalog reads
// it.
QCoro::Task<std::optional<Product>> SalesRepository::findByBarcode(QString code) const
{
    co_return co_await m_catalog.findByBarcode(std::move(code));
}

// Only promotions flagged active are read, each with its product's name and its linked product
// ids. No order is requested.
QCoro::Task<QList<Promotion>> SalesRepository::listActivePromotions() const
{
    PostgrestQuery query = from(QStringLiteral("promotions"));
    query.select(QStringLiteral("*, product:products(name), promotion_products(product_id)"))
        .eq(QStringLiteral("is_active"), true);
    co_return recordsOf<Promotion>(co_await rows(std::move(query)));
}

QCoro::Task<QList<SaleCustomer>> SalesRepository::listActiveCustomers() const
{
    // Only customers whose status is "active", sorted by name.
    PostgrestQuery query = from(QStringLiteral("customers"));
    query.select()
        .eq(QStringLiteral("status"), QStringLiteral("active"))
        .order(QStringLiteral("name"));
    co_return recordsOf<SaleCustomer>(co_await rows(std::move(query)));
}

// The same listing the catalog uses, restricted to the status "active".
QCoro::Task<QList<Product>> SalesRepository::listActiveProducts() const
{
    ProductFilter active;
    active.status = QStringLiteral("active");
    co_return co_await m_catalog.list(std::move(active));
}
