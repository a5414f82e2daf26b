/*
 * Builds the financial record structs from backend JSON rows. Each fromJson reads its required
 * fields through requiredText, requiredNumber or requiredInstant, labelled with the record's own
 * name. Optional fields become std::optional, while origin and status fall back to the struct's
 * defaults through textOr. The helpers here pull names from embedded rows: a category from
 * financial_categories, and a supplier or customer from its row or, failing that, from a snapshot
 * column.
 */
#include "features/financial/data/financial_records.h"

#include "shared/models/catalog_values.h"

namespace {

// The name of a supplier or customer: the embedded row's, or, once the row was deleted, the
// one the record kept when it was written.
std::optional<QString> partyName(const QJsonObject &json, QLatin1String embedded,
                                 QLatin1String snapshot)
{
    // The embedded row is tried first; the snapshot column is read only when it gives no name. If
    // both are missing the name stays empty.
    std::optional<QString> name = embeddedText(json, embedded, QLatin1String("name"));
    if (!name)
        name = optionalText(json.value(snapshot));
    return name;
}

std::optional<QString> supplierNameOf(const QJsonObject &json)
{
    // The supplier's embedded row is "suppliers" and its snapshot column "supplier_name_snapshot";
    // the customer helper below mirrors this.
    return partyName(json, QLatin1String("suppliers"), QLatin1String("supplier_name_snapshot"));
}

std::optional<QString> customerNameOf(const QJsonObject &json)
{
    return partyName(json, QLatin1String("customers"), QLatin1String("customer_name_snapshot"));
}

std::optional<QString> categoryNameOf(const QJsonObject &json)
{
    // Categories have no snapshot column, so a missing embedded row leaves no category name.
    return embeddedText(json, QLatin1String("financial_categories"), QLatin1String("name"));
}

QString textOr(const QJsonObject &json, QLatin1String key, const QString &fallback)
{
    // When optionalText gives nothing for the key, the fallback comes back unchanged.
    return optionalText(json.value(key)).value_or(fallback);
}

} // namespace

FinancialMovement FinancialMovement::fromJson(const QJsonObject &json)
{
    // This label goes to every required-field read, naming the record kind those calls are given.
    const QString record = QStringLiteral("Movimentação");
    FinancialMovement movement;
    movement.id = requiredText(json, QLatin1String("id"), record);
    movement.movementType = requiredText(json, QLatin1String("movement_type"), record);
    movement.categoryName = categoryNameOf(json);
    movement.amount = requiredNumber(json, QLatin1String("amount"), record);
    movement.description = requiredText(json, QLatin1String("description"), record);
    // The struct's default, "manual", is passed as fallback so a missing origin keeps it.
    movement.origin = textOr(json, QLatin1String("origin"), movement.origin);
    movement.referenceId = optionalText(json.value(QLatin1String("reference_id")));
    movement.supplierName = supplierNameOf(json);
    movement.customerName = customerNameOf(json);
    // A missing status keeps the default "posted".
    movement.status = textOr(json, QLatin1String("status"), movement.status);
    movement.notes = optionalText(json.value(QLatin1String("notes")));
    // movement_at is required, while the due date and payment method may be absent.
    movement.movementAt = requiredInstant(json, QLatin1String("movement_at"), record);
    movement.dueDate = optionalDate(json.value(QLatin1String("due_date")));
    movement.paymentMethod = optionalText(json.value(QLatin1String("payment_method")));
    return movement;
}

AccountPayable AccountPayable::fromJson(const QJsonObject &json)
{
    const QString record = QStringLiteral("Conta a pagar");
    AccountPayable account;
    account.id = requiredText(json, QLatin1String("id"), record);
    account.supplierId = optionalText(json.value(QLatin1String("supplier_id")));
    account.supplierName = supplierNameOf(json);
    account.categoryId = optionalText(json.value(QLatin1String("category_id")));
    account.categoryName = categoryNameOf(json);
    account.description = requiredText(json, QLatin1String("description"), record);
    account.amount = requiredNumber(json, QLatin1String("amount"), record);
    account.dueDate = optionalDate(json.value(QLatin1String("due_date")));
    // A missing status keeps the default "pending"; the receivable below does the same.
    account.status = textOr(json, QLatin1String("status"), account.status);
    account.notes = optionalText(json.value(QLatin1String("notes")));
    account.salaryConfigId = optionalText(json.value(QLatin1String("salary_config_id")));
    account.referenceId = optionalText(json.value(QLatin1String("reference_id")));
    return account;
}

AccountReceivable AccountReceivable::fromJson(const QJsonObject &json)
{
    const QString record = QStringLiteral("Conta a receber");
    AccountReceivable account;
    account.id = requiredText(json, QLatin1String("id"), record);
    account.customerId = optionalText(json.value(QLatin1String("customer_id")));
    account.customerName = customerNameOf(json);
    account.categoryId = optionalText(json.value(QLatin1String("category_id")));
    account.categoryName = categoryNameOf(json);
    account.description = requiredText(json, QLatin1String("description"), record);
    account.amount = requiredNumber(json, QLatin1String("amount"), record);
    account.dueDate = optionalDate(json.value(QLatin1String("due_date")));
    account.status = textOr(json, QLatin1String("status"), account.status);
    account.notes = optionalText(json.value(QLatin1String("notes")));
    return account;
}

FinancialCategory FinancialCategory::fromJson(const QJsonObject &json)
{
    const QString record = QStringLiteral("Categoria financeira");
    FinancialCategory category;
    category.id = requiredText(json, QLatin1String("id"), record);
    category.name = requiredText(json, QLatin1String("name"), record);
    category.movementType = requiredText(json, QLatin1String("movement_type"), record);
    // QJsonValue::toBool(false) gives false for a missing or non-boolean is_system, so such a
    // category counts as editable.
    category.isSystem = json.value(QLatin1String("is_system")).toBool(false);
    // A missing status keeps "active".
    category.status = textOr(json, QLatin1String("status"), category.status);
    return category;
}

FinancialClosing FinancialClosing::fromJson(const QJsonObject &json)
{
    const QString record = QStringLiteral("Fechamento");
    FinancialClosing closing;
    closing.id = requiredText(json, QLatin1String("id"), record);
    closing.periodStart = requiredInstant(json, QLatin1String("period_start"), record);
    closing.periodEnd = requiredInstant(json, QLatin1String("period_end"), record);
    closing.totalIn = requiredNumber(json, QLatin1String("total_in"), record);
    closing.totalOut = requiredNumber(json, QLatin1String("total_out"), record);
    closing.balance = requiredNumber(json, QLatin1String("balance"), record);
    // A missing status keeps "closed", so closingRow shows such a row as closed.
    closing.status = textOr(json, QLatin1String("status"), closing.status);
    return closing;
}
