/*
 * Reads customers, their sale history entries and their purchase totals from backend rows.
 * Customers and sale entries throw StateError naming the record when a required field is absent or
 * of the wrong type, while totals fall back to zero.
 */
#include "shared/models/customer.h"

#include "shared/models/catalog_values.h"

#include <QJsonArray>

Customer Customer::fromJson(const QJsonObject &json)
{
    const QString record = QStringLiteral("Cliente");
    Customer customer;
    customer.id = requiredText(json, QLatin1String("id"), record);
    // Unlike a supplier, a customer also needs a text name, so a row without one fails to load.
    customer.name = requiredText(json, QLatin1String("name"), record);
    customer.document = optionalText(json.value(QLatin1String("document")));
    customer.phone = optionalText(json.value(QLatin1String("phone")));
    customer.email = optionalText(json.value(QLatin1String("email")));
    customer.address = optionalText(json.value(QLatin1String("address")));
    customer.notes = optionalText(json.value(QLatin1String("notes")));
    customer.photoPath = optionalText(json.value(QLatin1String("photo_path")));
    customer.status
        = optionalText(json.value(QLatin1String("status"))).value_or(QStringLiteral("active"));
    return customer;
}

CustomerSaleEntry CustomerSaleEntry::fromJson(const QJsonObject &json)
{
    const QString record = QStringLiteral("Venda do cliente");
    CustomerSaleEntry entry;
    entry.soldAt = requiredInstant(json, QLatin1String("sold_at"), record);
    // The total must be a JSON number; a numeric string throws here.
    entry.total = requiredNumber(json, QLatin1String("total"), record);
    entry.paymentMethod = optionalText(json.value(QLatin1String("payment_method")));
    return entry;
}

CustomerTotals CustomerTotals::fromRows(const QJsonValue &rows)
{
    const QJsonArray list = rows.toArray();
    CustomerTotals totals;
    // An empty list or a non-list value leaves zero sales and zero value.
    if (list.isEmpty())
        return totals;
    const QJsonObject first = list.first().toObject();
    // Any later rows are ignored; a count of 3.0 reads as 3 and a missing one as 0, within the int
    // range optionalInteger clamps to.
    totals.totalSales = optionalInteger(first.value(QLatin1String("total_sales"))).value_or(0);
    totals.totalValue = asDouble(first.value(QLatin1String("total_value")));
    return totals;
}
