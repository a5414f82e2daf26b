/*
 * Turns the services pages' requests into backend calls. list builds a filtered, ordered table
 * read, while every write and the totals go through a named remote procedure whose parameters
 * carry the p_ prefix. The two helpers build the shared parameter objects before any co_await, and
 * update and setStatus add their extra key to that copy. Results come back as Service and
 * ServiceTotals values parsed from the returned JSON rows.
 */
#include "features/services/data/services_repository.h"

#include "shared/utils/search_text.h"

#include <QJsonArray>

namespace {

// The six values create and update share. Built outside the coroutines' co_await: GCC 12
// cannot hold a braced list across a suspension point.
QJsonObject serviceParams(const ServiceInput &input)
{
    // The keys must match the procedures' parameter names; the three optional texts go through
    // jsonOrNull rather than being sent as they stand.
    return {
        {QStringLiteral("p_name"), input.name},
        {QStringLiteral("p_sale_price"), input.salePrice},
        {QStringLiteral("p_cost_price"), input.costPrice},
        {QStringLiteral("p_document"), jsonOrNull(input.document)},
        {QStringLiteral("p_notes"), jsonOrNull(input.notes)},
        {QStringLiteral("p_photo_path"), jsonOrNull(input.photoPath)},
    };
}

QJsonObject serviceIdParam(const QString &serviceId)
{
    return {{QStringLiteral("p_service_id"), serviceId}};
}

} // namespace

ServicesRepository::ServicesRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<QList<Service>> ServicesRepository::list(QString status, QString search) const
{
    PostgrestQuery query = from(QStringLiteral("services"));
    query.select();
    // When the normalized term is empty no filter is added, so every name is listed. Otherwise the
    // pattern wraps the term in % on both sides, so "lav" becomes "%lav%" and matches anywhere in
    // name_search, without regard to case through ilike.
    const QString term = normalizeSearchTerm(search);
    if (!term.isEmpty())
        query.ilike(QStringLiteral("name_search"), QStringLiteral("%%1%").arg(term));
    if (!status.isEmpty())
        query.eq(QStringLiteral("status"), status);
    query.order(QStringLiteral("name"));
    QList<Service> services;
    // Each row becomes a Service, kept in the order the server returned, which is by name.
    for (const QJsonValue &row : co_await rows(std::move(query)))
        services.append(Service::fromJson(row.toObject()));
    co_return services;
}

QCoro::Task<QString> ServicesRepository::create(ServiceInput input) const
{
    const QJsonObject params = serviceParams(input);
    co_return co_await rpc<QString>(QStringLiteral("create_service"), params);
}

QCoro::Task<void> ServicesRepository::update(QString serviceId, ServiceInput input) const
{
    QJsonObject params = serviceParams(input);
    params.insert(QStringLiteral("p_service_id"), serviceId);
    co_await rpc<void>(QStringLiteral("update_service"), params);
}

QCoro::Task<void> ServicesRepository::setStatus(QString serviceId, QString status) const
{
    QJsonObject params = serviceIdParam(serviceId);
    params.insert(QStringLiteral("p_status"), status);
    co_await rpc<void>(QStringLiteral("set_service_status"), params);
}

QCoro::Task<void> ServicesRepository::remove(QString serviceId) const
{
    const QJsonObject params = serviceIdParam(serviceId);
    co_await rpc<void>(QStringLiteral("delete_service"), params);
}

QCoro::Task<ServiceTotals> ServicesRepository::totals(QString serviceId) const
{
    const QJsonObject params = serviceIdParam(serviceId);
    // The procedure answers with an array of rows; only the first one is read.
    const QJsonArray found = co_await rpc<QJsonArray>(QStringLiteral("service_totals"), params);
    // An empty answer gives a value-initialized ServiceTotals instead of an error.
    if (found.isEmpty())
        co_return ServiceTotals{};
    co_return ServiceTotals::fromJson(found.first().toObject());
}
