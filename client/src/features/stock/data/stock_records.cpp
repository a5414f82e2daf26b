/*
 * Turns backend rows of stock entries and movements into records, filling defaults where fields
 * are absent, and decides which movements the stock page may reverse.
 */
#include "features/stock/data/stock_records.h"

#include "shared/models/catalog_values.h"

StockEntry StockEntry::fromJson(const QJsonObject &json)
{
    StockEntry entry;
    // The label names the kind of record for requiredText when the id is absent.
    entry.id = requiredText(json, QLatin1String("id"), QStringLiteral("Entrada de estoque"));
    const QJsonValue product = json.value(QLatin1String("product"));
    // Product name and cover come from the embedded product object; a row without one leaves them
    // as requiredText's helpers return for a missing value.
    entry.productName = optionalText(product.toObject().value(QLatin1String("name")));
    entry.productCoverPath = coverPathOf(product);
    entry.supplierName = embeddedText(json, QLatin1String("supplier"), QLatin1String("name"));
    // When the embedded supplier gives no name, the name stored on the entry itself is used
    // instead.
    if (!entry.supplierName)
        entry.supplierName = optionalText(json.value(QLatin1String("supplier_name_snapshot")));
    entry.quantity = asDouble(json.value(QLatin1String("quantity")));
    entry.unitCost = asDouble(json.value(QLatin1String("unit_cost")));
    entry.totalCost = asDouble(json.value(QLatin1String("total_cost")));
    entry.status
        = optionalText(json.value(QLatin1String("status"))).value_or(QStringLiteral("active"));
    entry.effectiveAt = instantOrNow(json.value(QLatin1String("effective_at")));
    return entry;
}

bool StockEntry::isActive() const
{
    return status == QLatin1String("active");
}

StockMovement StockMovement::fromJson(const QJsonObject &json)
{
    StockMovement movement;
    movement.id
        = requiredText(json, QLatin1String("id"), QStringLiteral("Movimentação de estoque"));
    const QJsonValue product = json.value(QLatin1String("product"));
    movement.productName = optionalText(product.toObject().value(QLatin1String("name")));
    movement.productCoverPath = coverPathOf(product);
    // A missing origin counts as "internal".
    movement.origin
        = optionalText(json.value(QLatin1String("origin"))).value_or(QStringLiteral("internal"));
    movement.quantity = asDouble(json.value(QLatin1String("quantity")));
    movement.withdrawalSectorName
        = embeddedText(json, QLatin1String("withdrawal_sector"), QLatin1String("name"));
    movement.referenceId = optionalText(json.value(QLatin1String("reference_id")));
    movement.effectiveAt = instantOrNow(json.value(QLatin1String("effective_at")));
    movement.reversedAt = instantOf(json.value(QLatin1String("reversed_at")));
    return movement;
}

bool StockMovement::isReversibleExit() const
{
    // All three must hold: a movement with origin "internal", no reference and no reversal instant
    // is reversible; one with a reference, a "sale" origin or a reversal instant is not.
    return !referenceId && origin != QLatin1String("sale") && !reversedAt;
}
