/*
 * Builds the sector, unit and supplier registers from backend rows. Each reader insists on a text
 * id through requiredText, which throws StateError naming the record. Every other field is read
 * leniently through the shared value helpers, so absent fields fall back to empty, none, false or
 * the "active" status.
 */
#include "shared/models/catalog_registers.h"

#include "shared/models/catalog_values.h"

namespace {

// Missing or null gives the fallback; a present non-text value becomes its text form, so a numeric
// name still yields text.
QString textOr(const QJsonObject &json, const char *key, const QString &fallback)
{
    return optionalText(json.value(QLatin1String(key))).value_or(fallback);
}

} // namespace

Sector Sector::fromJson(const QJsonObject &json, bool isProductSector)
{
    Sector sector;
    sector.id = requiredText(json, QLatin1String("id"), QStringLiteral("Setor"));
    sector.name = textOr(json, "name", {});
    sector.status = textOr(json, "status", QStringLiteral("active"));
    // The row itself does not say which table it came from, so the caller supplies that.
    sector.isProductSector = isProductSector;
    return sector;
}

Unit Unit::fromJson(const QJsonObject &json)
{
    Unit unit;
    unit.id = requiredText(json, QLatin1String("id"), QStringLiteral("Unidade"));
    unit.name = textOr(json, "name", {});
    unit.symbol = optionalText(json.value(QLatin1String("symbol")));
    // Missing, null or non-boolean flags read as false.
    unit.allowsDecimal = json.value(QLatin1String("allows_decimal")).toBool(false);
    unit.isSystem = json.value(QLatin1String("is_system")).toBool(false);
    unit.status = textOr(json, "status", QStringLiteral("active"));
    return unit;
}

QString Unit::label() const
{
    // An absent or empty symbol falls back to the bare name: "Caixa" with symbol "" shows "Caixa",
    // while "Quilograma" with "kg" shows "Quilograma (kg)".
    if (!symbol || symbol->isEmpty())
        return name;
    return QStringLiteral("%1 (%2)").arg(name, *symbol);
}

Supplier Supplier::fromJson(const QJsonObject &json)
{
    Supplier supplier;
    // Only the id is required; a supplier row without a name still loads, with an empty name.
    supplier.id = requiredText(json, QLatin1String("id"), QStringLiteral("Fornecedor"));
    supplier.name = textOr(json, "name", {});
    supplier.tradeName = optionalText(json.value(QLatin1String("trade_name")));
    supplier.document = optionalText(json.value(QLatin1String("document")));
    supplier.phone = optionalText(json.value(QLatin1String("phone")));
    supplier.email = optionalText(json.value(QLatin1String("email")));
    supplier.address = optionalText(json.value(QLatin1String("address")));
    supplier.notes = optionalText(json.value(QLatin1String("notes")));
    supplier.photoPath = optionalText(json.value(QLatin1String("photo_path")));
    supplier.status = textOr(json, "status", QStringLiteral("active"));
    return supplier;
}
