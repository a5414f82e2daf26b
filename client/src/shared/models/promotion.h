#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct Product;

// A price reduction for some products, or all, during a period: an amount in reais or a
// percentage. Rows of an older shape name one product and set its price outright.
struct Promotion
{
    QString id;
    // Set only on the older single-product shape.
    QString productId;
    QString name;
    double promoPrice = 0;
    std::optional<QDateTime> startsAt;
    std::optional<QDateTime> endsAt;
    bool isActive = true;
    std::optional<QDateTime> createdAt;
    QString discountType = QStringLiteral("value");
    double discountValue = 0;
    bool isUnlimited = false;
    bool appliesToAllProducts = false;
    QStringList productNames;
    QStringList productIds;

    static Promotion fromJson(const QJsonObject &json);

    // Active, not before the start (inclusive) and before the end (exclusive).
    bool isValidAt(const QDateTime &instant) const;
    bool appliesTo(const QString &product) const;
    // The promotional price of a product normally sold at `basePrice`, in cents, never
    // negative.
    double priceFor(double basePrice) const;
};

// The one rule for which promotion prices a product, shared by every price shown or charged:
// among those valid at `now` that apply to the product, one naming the product beats one for
// all products; within a kind the later creation wins; on equal creation the one met first
// in the list stays. None when nothing applies.
std::optional<Promotion> bestPromotionFor(const QList<Promotion> &promotions,
                                          const QString &productId, const QDateTime &now);
std::optional<Promotion> bestPromotionFor(const QList<Promotion> &promotions,
                                          const QString &productId);

// The product's sale price after the winning promotion, or its sale price when none wins.
double effectiveSalePrice(const Product &product, const QList<Promotion> &promotions,
                          const QDateTime &now);
double effectiveSalePrice(const Product &product, const QList<Promotion> &promotions);
