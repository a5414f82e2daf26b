/*
 * Reads promotion rows, decides whether a promotion is in force at an instant and which products
 * it covers, and computes the price it gives. A row of the older shape has product_id set and
 * replaces the price with promoPrice. A newer row discounts by value or percent for listed
 * products or for all of them. bestPromotionFor filters with isValidAt and appliesTo and ranks the
 * survivors with replacesBest. effectiveSalePrice applies the winner's priceFor to the product's
 * sale price. The overloads without an instant use the current time.
 */
#include "shared/models/promotion.h"

#include "shared/models/catalog_values.h"
#include "shared/models/product.h"
#include "shared/utils/exact_money.h"

#include <QJsonArray>
#include <QTimeZone>

#include <cmath>

Promotion Promotion::fromJson(const QJsonObject &json)
{
    Promotion promotion;
    promotion.id = requiredText(json, QLatin1String("id"), QStringLiteral("Promoção"));
    promotion.productId = optionalText(json.value(QLatin1String("product_id"))).value_or(QString());
    promotion.name = optionalText(json.value(QLatin1String("name"))).value_or(QString());
    promotion.promoPrice = asDouble(json.value(QLatin1String("promo_price")));
    promotion.startsAt = instantOf(json.value(QLatin1String("starts_at")));
    promotion.endsAt = instantOf(json.value(QLatin1String("ends_at")));
    // A row without is_active counts as active.
    promotion.isActive = json.value(QLatin1String("is_active")).toBool(true);
    promotion.createdAt = instantOf(json.value(QLatin1String("created_at")));
    promotion.discountType =
        optionalText(json.value(QLatin1String("discount_type"))).value_or(QStringLiteral("value"));
    // When discount_value is missing or null, promo_price is used instead, so a row whose only
    // amount is promo_price still has a discount value.
    const QJsonValue discount = json.value(QLatin1String("discount_value"));
    promotion.discountValue = asDouble(discount.isUndefined() || discount.isNull()
                                           ? json.value(QLatin1String("promo_price"))
                                           : discount);
    promotion.isUnlimited = json.value(QLatin1String("is_unlimited")).toBool(false);
    promotion.appliesToAllProducts =
        json.value(QLatin1String("applies_to_all_products")).toBool(false);
    // A name element that gives no text is kept as an empty string, so the count matches the
    // array.
    for (const QJsonValue &name : json.value(QLatin1String("product_names")).toArray())
        promotion.productNames.append(optionalText(name).value_or(QString()));
    // Non-object links and links with an empty product id are skipped, so productIds never holds
    // an empty id.
    for (const QJsonValue &link : json.value(QLatin1String("promotion_products")).toArray()) {
        if (!link.isObject())
            continue;
        const QString id =
            optionalText(link.toObject().value(QLatin1String("product_id"))).value_or(QString());
        if (!id.isEmpty())
            promotion.productIds.append(id);
    }
    return promotion;
}

bool Promotion::isValidAt(const QDateTime &instant) const
{
    if (!isActive)
        return false;
    // A missing start or end leaves that side open. An instant equal to the start passes, and one
    // equal to the end fails.
    if (startsAt && instant < *startsAt)
        return false;
    return !endsAt || instant < *endsAt;
}

bool Promotion::appliesTo(const QString &product) const
{
    // The isEmpty check stops a new-shape promotion, whose productId is empty, from matching an
    // empty product id.
    return appliesToAllProducts || (!productId.isEmpty() && productId == product)
           || productIds.contains(product);
}

double Promotion::priceFor(double basePrice) const
{
    // An older single-product row ignores the base price and the discount fields.
    if (!productId.isEmpty())
        return promoPrice;
    double price = 0;
    if (discountType == QLatin1String("percent")) {
        price = discountedByPercent(basePrice, discountValue);
    } else {
        // A value discount is subtracted in ExactDecimal, and the rounded cents are divided by 100
        // back into reais. For example, 10.00 - 2.50 gives 750 cents, which is 7.5. If either
        // amount fails to convert, the double difference is rounded to cents instead.
        const std::optional<ExactDecimal> base = ExactDecimal::fromDouble(basePrice);
        const std::optional<ExactDecimal> discount = ExactDecimal::fromDouble(discountValue);
        price = base && discount ? static_cast<double>((*base - *discount).roundedCents()) / 100.0
                                 : roundToCents(basePrice - discountValue);
    }
    // A discount larger than the price clamps to 0; for example, 5 - 8 gives 0.
    return price < 0 ? 0.0 : price;
}

namespace {

// A promotion without a creation instant counts as created at the start of year 0.
QDateTime creationOf(const Promotion &promotion)
{
    // Built once. A promotion with no creation instant loses the "later creation" test against any
    // dated one.
    static const QDateTime yearZero(QDate(0, 1, 1), QTime(0, 0), Qt::UTC);
    return promotion.createdAt.value_or(yearZero);
}

// A product-specific candidate beats an all-products best. An all-products candidate never
// replaces a specific one. Within one kind, only a strictly later creation wins, so ties keep the
// earlier list entry.
bool replacesBest(const Promotion &candidate, const Promotion &best)
{
    if (!candidate.appliesToAllProducts && best.appliesToAllProducts)
        return true;
    if (candidate.appliesToAllProducts != best.appliesToAllProducts)
        return false;
    return creationOf(candidate) > creationOf(best);
}

} // namespace

std::optional<Promotion> bestPromotionFor(const QList<Promotion> &promotions,
                                          const QString &productId, const QDateTime &now)
{
    // Points into the caller's list, which outlives the loop; the winner is copied out only on
    // return.
    const Promotion *best = nullptr;
    for (const Promotion &promotion : promotions) {
        if (!promotion.isValidAt(now) || !promotion.appliesTo(productId))
            continue;
        if (!best || replacesBest(promotion, *best))
            best = &promotion;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

std::optional<Promotion> bestPromotionFor(const QList<Promotion> &promotions,
                                          const QString &productId)
{
    // currentDateTime gives local time; QDateTime comparisons compare instants regardless of time
    // spec.
    return bestPromotionFor(promotions, productId, QDateTime::currentDateTime());
}

double effectiveSalePrice(const Product &product, const QList<Promotion> &promotions,
                          const QDateTime &now)
{
    const std::optional<Promotion> best = bestPromotionFor(promotions, product.id, now);
    return best ? best->priceFor(product.salePrice) : product.salePrice;
}

double effectiveSalePrice(const Product &product, const QList<Promotion> &promotions)
{
    return effectiveSalePrice(product, promotions, QDateTime::currentDateTime());
}
