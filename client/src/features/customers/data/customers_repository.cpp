/*
 * Builds the argument objects for the backend's customer procedures and runs them, plus one direct
 * read of the customers table. customer_params turns CustomerFields and CustomerHistoryQuery into
 * the exact keys each procedure takes, and BaseRepository's rpc sends them. Replies are parsed
 * into Customer, CustomerTotals or CustomerSaleEntry values. Each method is a coroutine that lets
 * backend failures reach its caller.
 */
#include "features/customers/data/customers_repository.h"

#include "shared/data/wire_format.h"
#include "shared/models/catalog_values.h"

namespace {

// A missing date is sent as JSON null rather than left out, so the key is still present in the
// arguments.
QJsonValue dateOrNull(const std::optional<QDate> &date)
{
    return date ? QJsonValue(wire::calendarDateText(*date)) : QJsonValue(QJsonValue::Null);
}

} // namespace

namespace customer_params {

// The name always goes as its text, even when empty. Every optional field passes through
// jsonOrNull, so all six keys are present in every call.
QJsonObject fields(const CustomerFields &fields)
{
    return {
        {QStringLiteral("p_name"), fields.name},
        {QStringLiteral("p_document"), jsonOrNull(fields.document)},
        {QStringLiteral("p_phone"), jsonOrNull(fields.phone)},
        {QStringLiteral("p_email"), jsonOrNull(fields.email)},
        {QStringLiteral("p_address"), jsonOrNull(fields.address)},
        {QStringLiteral("p_notes"), jsonOrNull(fields.notes)},
    };
}

// The update procedure takes the same six fields as create plus p_customer_id, so the create
// arguments are reused and the id is added to them.
QJsonObject update(const QString &customerId, const CustomerFields &fields)
{
    QJsonObject params = customer_params::fields(fields);
    params.insert(QStringLiteral("p_customer_id"), customerId);
    return params;
}

QJsonObject history(const QString &customerId, const CustomerHistoryQuery &query)
{
    // A chosen period replaces the day count.
    const bool period = query.start && query.end;
    // For example, days 30 with both start and end set sends p_days as null plus both dates. With
    // only start set, the period is ignored: p_days is 30 and both dates go as null.
    return {
        {QStringLiteral("p_customer_id"), customerId},
        {QStringLiteral("p_days"),
         !period && query.days ? QJsonValue(*query.days) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("p_start"), period ? dateOrNull(query.start) : QJsonValue::Null},
        {QStringLiteral("p_end"), period ? dateOrNull(query.end) : QJsonValue::Null},
        {QStringLiteral("p_order"), query.order},
    };
}

} // namespace customer_params

CustomersRepository::CustomersRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

// Selects from the customers table and adds an equality filter on status only when onlyActive is
// set. It orders by name and turns each returned row into a Customer.
QCoro::Task<QList<Customer>> CustomersRepository::listCustomers(bool onlyActive) const
{
    PostgrestQuery query = from(QStringLiteral("customers"));
    query.select();
    if (onlyActive)
        query.eq(QStringLiteral("status"), QStringLiteral("active"));
    query.order(QStringLiteral("name"));
    co_return recordsOf<Customer>(co_await rows(std::move(query)));
}

// The same query without the status filter, so inactive customers are included.
QCoro::Task<QList<Customer>> CustomersRepository::listAllCustomers() const
{
    co_return co_await listCustomers(false);
}

// The procedure answers with the created row as a JSON object, which is parsed into the Customer
// returned.
QCoro::Task<Customer> CustomersRepository::createCustomer(CustomerFields fields) const
{
    const QJsonObject params = customer_params::fields(fields);
    co_return Customer::fromJson(
        co_await rpc<QJsonObject>(QStringLiteral("create_customer"), params));
}

QCoro::Task<Customer> CustomersRepository::updateCustomer(QString customerId,
                                                          CustomerFields fields) const
{
    const QJsonObject params = customer_params::update(customerId, fields);
    co_return Customer::fromJson(
        co_await rpc<QJsonObject>(QStringLiteral("update_customer"), params));
}

QCoro::Task<void> CustomersRepository::setCustomerStatus(QString customerId, QString status) const
{
    // Built apart: GCC 12 miscompiles a braced list of literals inside a co_await.
    const QJsonObject params{{QStringLiteral("p_customer_id"), customerId},
                             {QStringLiteral("p_status"), status}};
    co_await rpc<void>(QStringLiteral("set_customer_status"), params);
}

QCoro::Task<void> CustomersRepository::setCustomerPhoto(QString customerId,
                                                        std::optional<QString> photoPath) const
{
    // An empty photoPath goes through jsonOrNull for p_photo_path, which is how the photo is
    // removed.
    const QJsonObject params{{QStringLiteral("p_customer_id"), customerId},
                             {QStringLiteral("p_photo_path"), jsonOrNull(photoPath)}};
    co_await rpc<void>(QStringLiteral("set_customer_photo"), params);
}

QCoro::Task<void> CustomersRepository::deleteCustomer(QString customerId) const
{
    const QJsonObject params{{QStringLiteral("p_customer_id"), customerId}};
    co_await rpc<void>(QStringLiteral("delete_customer"), params);
}

// The totals procedure answers with a JSON value that CustomerTotals::fromRows reads, not a single
// object.
QCoro::Task<CustomerTotals> CustomersRepository::customerTotals(QString customerId) const
{
    const QJsonObject params{{QStringLiteral("p_customer_id"), customerId}};
    co_return CustomerTotals::fromRows(
        co_await rpc<QJsonValue>(QStringLiteral("customer_totals"), params));
}

QCoro::Task<QList<CustomerSaleEntry>>
CustomersRepository::customerSalesHistory(QString customerId, CustomerHistoryQuery query) const
{
    // Whether to send a day count or a period is decided in customer_params::history. recordsOf
    // keeps the entries in the order the backend returns them.
    const QJsonObject params = customer_params::history(customerId, query);
    co_return recordsOf<CustomerSaleEntry>(
        co_await rpc<QJsonValue>(QStringLiteral("customer_sales_history"), params));
}
