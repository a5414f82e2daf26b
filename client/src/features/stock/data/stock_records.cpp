#include "features/stock/data/stock_records.h"

#include "shared/models/catalog_values.h"

namespace {

std::optional<QString> embeddedName(const QJsonObject &json, QLatin1String key)
{
    return optionalText(json.value(key).toObject().value(QLatin1String("name")));
}

// A row whose instant is missing or unreadable is shown as happening now rather than dropped.
QDateTime effectiveInstantOf(const QJsonObject &json)
{
    return instantOf(json.value(QLatin1String("effective_at")))
        .value_or(QDateTime::currentDateTime());
}

} // namespace

StockEntry StockEntry::fromJson(const QJsonObject &json)
{
    StockEntry entry;
    entry.id = requiredText(json, QLatin1String("id"), QStringLiteral("Entrada de estoque"));
    const QJsonValue product = json.value(QLatin1String("product"));
    entry.productName = optionalText(product.toObject().value(QLatin1String("name")));
    entry.productCoverPath = coverPathOf(product);
    entry.supplierName = embeddedName(json, QLatin1String("supplier"));
    if (!entry.supplierName)
        entry.supplierName = optionalText(json.value(QLatin1String("supplier_name_snapshot")));
    entry.quantity = asDouble(json.value(QLatin1String("quantity")));
    entry.unitCost = asDouble(json.value(QLatin1String("unit_cost")));
    entry.totalCost = asDouble(json.value(QLatin1String("total_cost")));
    entry.status =
        optionalText(json.value(QLatin1String("status"))).value_or(QStringLiteral("active"));
    entry.effectiveAt = effectiveInstantOf(json);
    return entry;
}

bool StockEntry::isActive() const
{
    return status == QLatin1String("active");
}

StockMovement StockMovement::fromJson(const QJsonObject &json)
{
    StockMovement movement;
    movement.id = requiredText(json, QLatin1String("id"), QStringLiteral("Movimentação de estoque"));
    const QJsonValue product = json.value(QLatin1String("product"));
    movement.productName = optionalText(product.toObject().value(QLatin1String("name")));
    movement.productCoverPath = coverPathOf(product);
    movement.origin =
        optionalText(json.value(QLatin1String("origin"))).value_or(QStringLiteral("internal"));
    movement.quantity = asDouble(json.value(QLatin1String("quantity")));
    movement.withdrawalSectorName = embeddedName(json, QLatin1String("withdrawal_sector"));
    movement.referenceId = optionalText(json.value(QLatin1String("reference_id")));
    movement.effectiveAt = effectiveInstantOf(json);
    movement.reversedAt = instantOf(json.value(QLatin1String("reversed_at")));
    return movement;
}

bool StockMovement::isReversibleExit() const
{
    return !referenceId && origin != QLatin1String("sale") && !reversedAt;
}
