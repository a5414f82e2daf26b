/*
 * Turns products and promotions into rows of the products list. promotionLabels keeps one badge
 * per product name, plus one for all products, from the promotions valid at a given time. labelFor
 * looks a name up. productRow builds the row from stockLine's text, the sale price, the cover or a
 * placeholder, and that badge.
 */
#include "features/products/product_rows.h"

#include "features/promotions/promotion_texts.h"
#include "shared/models/product.h"
#include "shared/models/promotion.h"
#include "shared/utils/asset_names.h"
#include "shared/utils/formats.h"

// An exact-name badge wins over the all-products one, so the header's "or none" holds only when no
// all-products badge was kept either.
std::optional<QString> PromotionLabels::labelFor(const QString &productName) const
{
    const auto found = byName.constFind(productName);
    if (found != byName.constEnd())
        return *found;
    return allProducts;
}

QString promotionLabel(const Promotion &promotion)
{
    // Any type other than "percent" is shown as a money amount.
    if (promotion.discountType == QLatin1String("percent"))
        return QStringLiteral("-") + percentText(promotion.discountValue) + QStringLiteral("%");
    return QStringLiteral("-") + formatMoney(promotion.discountValue);
}

PromotionLabels promotionLabels(const QList<Promotion> &promotions, const QDateTime &now)
{
    PromotionLabels labels;
    for (const Promotion &promotion : promotions) {
        // Expired or not-yet-started promotions never take a name or the all-products slot.
        if (!promotion.isValidAt(now))
            continue;
        const QString label = promotionLabel(promotion);
        if (promotion.appliesToAllProducts) {
            if (!labels.allProducts)
                labels.allProducts = label;
            continue;
        }
        for (const QString &name : promotion.productNames) {
            // A name already taken keeps its earlier badge: with A (-10%) then B (-5%) both naming
            // "Café", Café shows -10%.
            if (!labels.byName.contains(name))
                labels.byName.insert(name, label);
        }
    }
    return labels;
}

QString stockLine(const Product &product)
{
    QString line = QStringLiteral("Estoque: ") + formatQty(product.currentStock);
    // Strictly below: stock 5 with minimum 5 gets no alert.
    if (product.currentStock < product.minStock)
        line += QStringLiteral(" ⚠");
    if (!product.isActive())
        line += QStringLiteral(" • Inativo");
    return line;
}

ListItem productRow(const Product &product, const std::optional<QString> &promotion)
{
    ListItem row;
    row.id = product.id;
    row.title = product.name;
    row.subtitle = stockLine(product);
    // Inactive products keep the grey of the subtitle; active ones below their minimum warn.
    if (product.isActive() && product.currentStock < product.minStock)
        row.subtitleTone = ListTone::Warning;
    row.trailingText = formatMoney(product.salePrice);
    // Products without a cover show the bundled placeholder picture.
    row.picturePath = product.coverPath().value_or(QString(AssetNames::productPlaceholder));
    row.pictureShape = ListItem::PictureShape::Rounded;
    if (promotion)
        row.chips.append({*promotion, ListTone::Success});
    return row;
}
