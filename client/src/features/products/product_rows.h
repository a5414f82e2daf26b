#pragma once

#include "shared/widgets/list_item.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct Product;
struct Promotion;

// The promotion badges of the products list. Labels are keyed by product name, as promotions
// name their products; among valid promotions the first in the order received keeps a name, and
// the first one for every product labels all the others.
struct PromotionLabels
{
    QHash<QString, QString> byName;
    std::optional<QString> allProducts;

    // The badge of a product with this exact name, or none.
    std::optional<QString> labelFor(const QString &productName) const;
};

PromotionLabels promotionLabels(const QList<Promotion> &promotions, const QDateTime &now);

// "-10%", "-12,5%" or "-R$ 5,00".
QString promotionLabel(const Promotion &promotion);

// "Estoque: 3 ⚠ • Inativo": the stock, the alert below the minimum and the inactive mark.
QString stockLine(const Product &product);

// A product as a row of the products list: cover, name, price, stock line and badge.
ListItem productRow(const Product &product, const std::optional<QString> &promotion);
