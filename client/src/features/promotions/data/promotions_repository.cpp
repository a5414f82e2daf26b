/*
 * Turns the promotion screens' requests into backend calls. Listing, creation, update, status
 * change and deletion go through named procedures via rpc, while a promotion's product links and
 * the active products are read as table rows via from and rows. Create and update share one
 * parameter object built by writeParams, and update only adds the promotion id to it. Each list
 * result is converted row by row with the model's fromJson.
 */
#include "features/promotions/data/promotions_repository.h"

#include "shared/data/postgrest_query.h"
#include "shared/data/wire_format.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

// An absent instant goes as JSON null, so the procedure receives the key with a null value rather
// than no key at all.
QJsonValue instantParam(const std::optional<QDateTime> &instant)
{
    if (!instant)
        return QJsonValue::Null;
    return wire::utcInstantText(*instant);
}

} // namespace

PromotionsRepository::PromotionsRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<QList<Promotion>> PromotionsRepository::listV2(QString search) const
{
    // Text that is empty or only blanks goes as null; any other search is sent untrimmed, so its
    // surrounding spaces reach the backend.
    const QJsonValue term
        = search.trimmed().isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(search);
    // Built apart from the co_await: GCC 12 rejects string literals inside the awaited call.
    const QString name = QStringLiteral("list_promotions_v2");
    const QJsonObject params{{QStringLiteral("p_search"), term}};
    const QJsonArray list = co_await rpc<QJsonArray>(name, params);
    QList<Promotion> promotions;
    promotions.reserve(list.size());
    for (const QJsonValue &row : list)
        promotions.append(Promotion::fromJson(row.toObject()));
    co_return promotions;
}

// Reads the promotion_products link rows of one promotion and keeps only their product_id values,
// in the order the rows arrive. A promotion with no links gives an empty list.
QCoro::Task<QStringList> PromotionsRepository::promotionProductIds(QString promotionId) const
{
    PostgrestQuery query = from(QStringLiteral("promotion_products"));
    query.select(QStringLiteral("product_id")).eq(QStringLiteral("promotion_id"), promotionId);
    const QJsonArray links = co_await rows(std::move(query));
    QStringList ids;
    for (const QJsonValue &link : links)
        ids.append(link.toObject().value(QLatin1String("product_id")).toString());
    co_return ids;
}

QJsonObject PromotionsRepository::writeParams(const PromotionFormData &data)
{
    return QJsonObject{
        {QStringLiteral("p_name"), data.name},
        {QStringLiteral("p_discount_type"), data.discountType},
        {QStringLiteral("p_discount_value"), data.discountValue},
        {QStringLiteral("p_is_unlimited"), data.isUnlimited},
        {QStringLiteral("p_starts_at"), instantParam(data.startsAt)},
        {QStringLiteral("p_ends_at"), instantParam(data.endsAt)},
        {QStringLiteral("p_applies_to_all"), data.appliesToAllProducts},
        {QStringLiteral("p_product_ids"),
         data.appliesToAllProducts ? QJsonValue(QJsonValue::Null)
                                   : QJsonValue(QJsonArray::fromStringList(data.productIds))},
    };
}

QCoro::Task<QString> PromotionsRepository::createV2(PromotionFormData data) const
{
    const QString name = QStringLiteral("create_promotion_v2");
    // The procedure's reply is read as a string and handed back unchanged.
    co_return co_await rpc<QString>(name, writeParams(data));
}

QCoro::Task<void> PromotionsRepository::updateV2(QString promotionId, PromotionFormData data) const
{
    // Update sends the eight shared parameters plus p_promotion_id, nine keys in all.
    QJsonObject params = writeParams(data);
    params.insert(QStringLiteral("p_promotion_id"), promotionId);
    const QString name = QStringLiteral("update_promotion_v2");
    co_await rpc<void>(name, std::move(params));
}

QCoro::Task<void> PromotionsRepository::setActive(bool active, QString promotionId) const
{
    const QString name = QStringLiteral("set_promotion_status");
    const QJsonObject params{{QStringLiteral("p_promotion_id"), promotionId},
                             {QStringLiteral("p_is_active"), active}};
    co_await rpc<void>(name, params);
}

QCoro::Task<void> PromotionsRepository::remove(QString promotionId) const
{
    const QString name = QStringLiteral("delete_promotion");
    const QJsonObject params{{QStringLiteral("p_promotion_id"), promotionId}};
    co_await rpc<void>(name, params);
}

QCoro::Task<QList<Product>> PromotionsRepository::activeProducts() const
{
    // Unlike listV2, this reads the products table directly with every column, filtered on status
    // and sorted by name on the backend.
    PostgrestQuery query = from(QStringLiteral("products"));
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("status"), QStringLiteral("active"))
        .order(QStringLiteral("name"), PostgrestQuery::Direction::Ascending);
    const QJsonArray list = co_await rows(std::move(query));
    QList<Product> products;
    products.reserve(list.size());
    for (const QJsonValue &row : list)
        products.append(Product::fromJson(row.toObject()));
    co_return products;
}
