/*
 * Reads service rows and per-service sales totals from JSON. Every field has a default: missing
 * text gives empty or no value, missing numbers go through asDouble, and a missing status gives
 * "active". isActive and unitProfit are computed only from the fields read here.
 */
#include "shared/models/service.h"

#include "shared/models/catalog_values.h"

Service Service::fromJson(const QJsonObject &json)
{
    Service service;
    service.id = requiredText(json, QLatin1String("id"), QStringLiteral("Serviço"));
    service.name = optionalText(json.value(QLatin1String("name"))).value_or(QString());
    service.document = optionalText(json.value(QLatin1String("document")));
    service.costPrice = asDouble(json.value(QLatin1String("cost_price")));
    service.salePrice = asDouble(json.value(QLatin1String("sale_price")));
    service.photoPath = optionalText(json.value(QLatin1String("photo_path")));
    service.notes = optionalText(json.value(QLatin1String("notes")));
    // Only the exact text "active" makes isActive true; any other status reads as inactive.
    service.status
        = optionalText(json.value(QLatin1String("status"))).value_or(QStringLiteral("active"));
    return service;
}

bool Service::isActive() const
{
    return status == QLatin1String("active");
}

double Service::unitProfit() const
{
    // For example, sale price 50 with cost 20 gives 30, and sale 20 with cost 50 gives -30.
    return salePrice - costPrice;
}

ServiceTotals ServiceTotals::fromJson(const QJsonObject &json)
{
    ServiceTotals totals;
    // The count may arrive as a numeric text or a float; it is a whole number of sales.
    totals.totalSales = qint64(asDouble(json.value(QLatin1String("total_sales"))));
    totals.totalRevenue = asDouble(json.value(QLatin1String("total_revenue")));
    totals.totalProfit = asDouble(json.value(QLatin1String("total_profit")));
    return totals;
}
