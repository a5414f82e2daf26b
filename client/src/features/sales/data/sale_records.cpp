/*
 * Turns a sale's JSON, with its embedded items, installments, seller and customer, into plain
 * records. Most fields go through shared optional or number helpers; several text fields fall back
 * to fixed defaults, and names fall back between an embedded object and a stored snapshot. Sale
 * also derives its display values: whether it is completed, its profit, and its payment method's
 * label.
 */
#include "features/sales/data/sale_records.h"

#include "shared/models/catalog_values.h"
#include "shared/models/payment_method.h"

#include <QJsonArray>

SaleItem SaleItem::fromJson(const QJsonObject &json)
{
    SaleItem item;
    // The product name comes from a nested "product" object, not from a field of the item.
    item.productName = embeddedText(json, QLatin1String("product"), QLatin1String("name"));
    item.quantity = asDouble(json.value(QLatin1String("quantity")));
    item.unitPrice = asDouble(json.value(QLatin1String("unit_price")));
    item.subtotal = asDouble(json.value(QLatin1String("subtotal")));
    item.discount = asDouble(json.value(QLatin1String("discount")));
    item.unitCost = optionalDouble(json.value(QLatin1String("unit_cost")));
    item.serviceName = optionalText(json.value(QLatin1String("service_name_snapshot")));
    // The stored service-name snapshot wins; the embedded service's name is read only when the
    // snapshot is absent.
    if (!item.serviceName)
        item.serviceName = embeddedText(json, QLatin1String("service"), QLatin1String("name"));
    return item;
}

std::optional<QString> SaleItem::displayName() const
{
    // A service name wins; otherwise a non-empty product name; an empty product name counts as
    // none. Example: no service and productName "" gives none.
    if (serviceName)
        return serviceName;
    if (productName && !productName->isEmpty())
        return productName;
    return std::nullopt;
}

SaleInstallment SaleInstallment::fromJson(const QJsonObject &json)
{
    SaleInstallment installment;
    // A missing or non-integer installment number becomes 0.
    installment.installmentNumber
        = optionalInteger(json.value(QLatin1String("installment_number"))).value_or(0);
    installment.amount = asDouble(json.value(QLatin1String("amount")));
    installment.dueDate = instantOrNow(json.value(QLatin1String("due_date")));
    installment.status
        = optionalText(json.value(QLatin1String("status"))).value_or(QStringLiteral("pending"));
    return installment;
}

Sale Sale::fromJson(const QJsonObject &json)
{
    Sale sale;
    // The id is the only field read as required; every other field here is optional or takes a
    // default.
    sale.id = requiredText(json, QLatin1String("id"), QStringLiteral("Venda"));
    sale.customerNameSnapshot = optionalText(json.value(QLatin1String("customer_name_snapshot")));
    sale.customerName = embeddedText(json, QLatin1String("customer"), QLatin1String("name"));
    // A deleted customer leaves the sale with no embed, only the name it had.
    if (!sale.customerName)
        sale.customerName = sale.customerNameSnapshot;
    const QJsonValue sellerValue = json.value(QLatin1String("seller"));
    // Seller data comes from a "seller" object, else from "profiles"; when that is not an object
    // either, toObject gives an empty one and name and photo are read from it.
    const QJsonObject seller = sellerValue.isObject()
                                   ? sellerValue.toObject()
                                   : json.value(QLatin1String("profiles")).toObject();
    sale.sellerName = optionalText(seller.value(QLatin1String("name")));
    sale.sellerPhotoPath = optionalText(seller.value(QLatin1String("photo_path")));
    sale.total = asDouble(json.value(QLatin1String("total")));
    // An absent payment method reads as "pending", and an absent status as "completed".
    sale.paymentMethod = optionalText(json.value(QLatin1String("payment_method")))
                             .value_or(QStringLiteral("pending"));
    sale.status
        = optionalText(json.value(QLatin1String("status"))).value_or(QStringLiteral("completed"));
    sale.cancelJustification = optionalText(json.value(QLatin1String("cancel_justification")));
    sale.notes = optionalText(json.value(QLatin1String("notes")));
    sale.soldAt = instantOrNow(json.value(QLatin1String("sold_at")));
    // Items and installments are built from their arrays, one record per element, through their
    // own fromJson.
    sale.items = recordsOf<SaleItem>(json.value(QLatin1String("sale_items")));
    sale.discount = asDouble(json.value(QLatin1String("discount")));
    sale.grossTotal = asDouble(json.value(QLatin1String("gross_total")));
    sale.totalCost = asDouble(json.value(QLatin1String("total_cost")));
    sale.installmentsCount = optionalInteger(json.value(QLatin1String("installments_count")));
    sale.installmentTotal = optionalDouble(json.value(QLatin1String("installment_total")));
    sale.interestAmount = asDouble(json.value(QLatin1String("interest_amount")));
    sale.installments = recordsOf<SaleInstallment>(json.value(QLatin1String("sale_installments")));
    return sale;
}

bool Sale::isCompleted() const
{
    return status == QLatin1String("completed");
}

std::optional<double> Sale::profit() const
{
    // With no items, no cost and a positive total, the cost is unknown rather than zero, so there
    // is no profit. Example: total 50 with no items and cost 0 gives none; total 50 with items and
    // cost 30 gives 20.
    if (items.isEmpty() && totalCost == 0 && total > 0)
        return std::nullopt;
    return total - totalCost;
}

QString Sale::paymentMethodLabel() const
{
    return ::paymentMethodLabel(paymentMethod);
}

SaleCustomer SaleCustomer::fromJson(const QJsonObject &json)
{
    SaleCustomer customer;
    customer.id = requiredText(json, QLatin1String("id"), QStringLiteral("Cliente"));
    // An absent name becomes an empty string, while document and photo stay optional.
    customer.name = optionalText(json.value(QLatin1String("name"))).value_or(QString());
    customer.document = optionalText(json.value(QLatin1String("document")));
    customer.photoPath = optionalText(json.value(QLatin1String("photo_path")));
    return customer;
}
