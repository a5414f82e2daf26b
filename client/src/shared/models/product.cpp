/*
 * Turns JSON rows for products, their embedded suppliers and their price changes into plain value
 * structs, and derives cost and margin figures from a product. Product::fromJson reads each column
 * through the shared catalog helpers and gives absent ones a default, such as status "active" and
 * cost method "avg". It builds the supplier list from the product_suppliers links through
 * ProductSupplier::fromJson. costBasis prefers the average cost over the purchase price, and
 * margin and marginPercent are both computed from it.
 */
#include "shared/models/product.h"

#include "shared/errors/state_error.h"
#include "shared/models/catalog_values.h"

#include <QJsonArray>

ProductSupplier ProductSupplier::fromJson(const QJsonObject &json)
{
    ProductSupplier supplier;
    supplier.id = json.value(QLatin1String("id")).toString();
    supplier.name = json.value(QLatin1String("name")).toString();
    supplier.tradeName = optionalText(json.value(QLatin1String("trade_name")));
    supplier.phone = optionalText(json.value(QLatin1String("phone")));
    supplier.email = optionalText(json.value(QLatin1String("email")));
    return supplier;
}

namespace {

// Each link must hold its supplier as an object under "supplier". A link that doesn't throws
// StateError, which aborts the whole product read. A supplier that reads with an empty id is
// dropped without an error. A value that is not an array yields no suppliers.
QList<ProductSupplier> suppliersOf(const QJsonValue &links)
{
    QList<ProductSupplier> suppliers;
    for (const QJsonValue &link : links.toArray()) {
        const QJsonValue supplier = link.toObject().value(QLatin1String("supplier"));
        if (!supplier.isObject())
            throw StateError(QStringLiteral("Fornecedor do produto em formato inesperado."));
        ProductSupplier read = ProductSupplier::fromJson(supplier.toObject());
        if (!read.id.isEmpty())
            suppliers.append(std::move(read));
    }
    return suppliers;
}

// Gives the fallback whenever optionalText yields no text for the value.
QString textOr(const QJsonValue &value, const QString &fallback)
{
    return optionalText(value).value_or(fallback);
}

} // namespace

Product Product::fromJson(const QJsonObject &json)
{
    Product product;
    // The id is the one column read through requiredText, labelled as a product's; the rest fall
    // back to defaults.
    product.id = requiredText(json, QLatin1String("id"), QStringLiteral("Produto"));
    product.name = textOr(json.value(QLatin1String("name")), {});
    product.description = optionalText(json.value(QLatin1String("description")));
    product.barcode = optionalText(json.value(QLatin1String("barcode")));
    product.sectorId = optionalText(json.value(QLatin1String("sector_id")));
    const QJsonValue sector = json.value(QLatin1String("sector"));
    // The sector name is filled only when the row embeds a sector object; otherwise it stays
    // empty.
    if (sector.isObject())
        product.sectorName = optionalText(sector.toObject().value(QLatin1String("name")));
    product.unitId = textOr(json.value(QLatin1String("unit_id")), {});
    product.currentStock = asDouble(json.value(QLatin1String("current_stock")));
    product.minStock = asDouble(json.value(QLatin1String("min_stock")));
    product.salePrice = asDouble(json.value(QLatin1String("sale_price")));
    product.purchasePrice = optionalDouble(json.value(QLatin1String("purchase_price")));
    product.status = textOr(json.value(QLatin1String("status")), QStringLiteral("active"));
    product.createdAt = instantOf(json.value(QLatin1String("created_at")));
    product.suppliers = suppliersOf(json.value(QLatin1String("product_suppliers")));
    product.costMethod = textOr(json.value(QLatin1String("cost_method")), QStringLiteral("avg"));
    product.avgCost = optionalDouble(json.value(QLatin1String("avg_cost")));
    // A missing or non-boolean value reads as false for both flags.
    product.showInCatalog = json.value(QLatin1String("show_in_catalog")).toBool(false);
    product.createPayable = json.value(QLatin1String("create_payable")).toBool(false);
    product.imagePaths = imagePathsOf(json);
    return product;
}

std::optional<QString> Product::coverPath() const
{
    // By the header's ordering the first path is the cover; no images means no cover.
    if (imagePaths.isEmpty())
        return std::nullopt;
    return imagePaths.first();
}

std::optional<double> Product::costBasis() const
{
    // This tests for presence, not for a non-zero value. An avgCost of 0 is returned as 0 and
    // never falls back to purchasePrice.
    return avgCost ? avgCost : purchasePrice;
}

std::optional<double> Product::margin() const
{
    const std::optional<double> cost = costBasis();
    // A zero cost is allowed here. For example, sale price 10 with cost basis 6 gives 4, and sale
    // price 0 gives no margin.
    if (!cost || salePrice <= 0)
        return std::nullopt;
    return salePrice - *cost;
}

std::optional<double> Product::marginPercent() const
{
    const std::optional<double> cost = costBasis();
    // The cost is the divisor, so it must be positive. For example, sale 10 over cost 8 gives (10
    // - 8) / 8 * 100 = 25.
    if (!cost || *cost <= 0)
        return std::nullopt;
    return (salePrice - *cost) / *cost * 100.0;
}

QString costMethodLabel(const QString &method)
{
    // Any code other than "fifo", including an empty or unknown one, gets the weighted-average
    // label.
    return method == QLatin1String("fifo") ? QStringLiteral("FIFO")
                                           : QStringLiteral("Média ponderada");
}

PriceHistoryEntry PriceHistoryEntry::fromJson(const QJsonObject &json)
{
    PriceHistoryEntry entry;
    entry.oldPrice = asDouble(json.value(QLatin1String("old_price")));
    entry.newPrice = asDouble(json.value(QLatin1String("new_price")));
    entry.reason = optionalText(json.value(QLatin1String("reason")));
    entry.createdAt = instantOf(json.value(QLatin1String("created_at")));
    return entry;
}
