/*
 * Turns a FinancialMovement into display text: the signed amount, Portuguese names for status and
 * origin codes, a ListItem row for the movement lists and the label/value pairs of the detail
 * page. Pending, reversed and overdue states each change the row's icon, tone or trailing marks.
 * The overdue test takes now as a parameter, so the result depends only on its inputs.
 */
#include "features/financial/movement_rows.h"

#include "features/financial/data/financial_records.h"
#include "shared/models/payment_method.h"
#include "shared/utils/formats.h"

namespace movement_rows {

QString signedAmount(const FinancialMovement &movement)
{
    // The sign comes from the direction alone: an expense gets "-" and an income "+" before the
    // formatted amount, whatever its status.
    return (movement.isIn() ? QStringLiteral("+") : QStringLiteral("-"))
           + formatMoney(movement.amount);
}

QString statusLabel(const QString &status)
{
    if (status == QLatin1String("posted"))
        return QStringLiteral("Postada");
    if (status == QLatin1String("reversed"))
        return QStringLiteral("Estornada");
    if (status == QLatin1String("pending"))
        return QStringLiteral("Pendente");
    if (status == QLatin1String("canceled"))
        return QStringLiteral("Cancelada");
    // A code not listed here is shown as it came, so a status unknown to this code still appears.
    return status;
}

QString originLabel(const QString &origin)
{
    if (origin == QLatin1String("manual"))
        return QStringLiteral("Manual");
    if (origin == QLatin1String("stock_entry"))
        return QStringLiteral("Entrada de estoque");
    if (origin == QLatin1String("sale"))
        return QStringLiteral("Venda");
    if (origin == QLatin1String("reversal"))
        return QStringLiteral("Estorno");
    if (origin == QLatin1String("correction"))
        return QStringLiteral("Correção");
    if (origin == QLatin1String("payable_payment"))
        return QStringLiteral("Pagamento de conta");
    if (origin == QLatin1String("receivable_payment"))
        return QStringLiteral("Recebimento de conta");
    return origin;
}

bool isPendingSale(const FinancialMovement &movement)
{
    return movement.isPending() && movement.isSale();
}

bool isOverdueSale(const FinancialMovement &movement, const QDateTime &now)
{
    // As the backend counts overdue sales: the due day itself is still in time.
    return isPendingSale(movement) && movement.dueDate
           && *movement.dueDate < now.toLocalTime().date();
}

ListItem movementRow(const FinancialMovement &movement, const QDateTime &now)
{
    ListItem row;
    row.id = movement.id;
    row.pictureShape = ListItem::PictureShape::Circle;
    // Pending takes precedence over direction: the row gets the clock icon and warning tone
    // whatever its type.
    if (movement.isPending()) {
        row.iconName = QStringLiteral("schedule");
        row.iconTone = ListTone::Warning;
    } else {
        row.iconName
            = movement.isIn() ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward");
        row.iconTone = movement.isIn() ? ListTone::Success : ListTone::Error;
    }
    row.title = movement.description;

    row.subtitle = movement.categoryName.value_or(QStringLiteral("Sem categoria"));
    if (movement.supplierName)
        row.subtitle += QStringLiteral(" • ") + *movement.supplierName;
    if (movement.customerName)
        row.subtitle += QStringLiteral(" • ") + *movement.customerName;
    // The subtitle has two lines: category and parties first, then the date and the marks.
    row.subtitle += QLatin1Char('\n');
    if (movement.isPending()) {
        // A pending movement shows its due day if it has one, else the date of movementAt without
        // a time; settled ones show both date and time.
        row.subtitle += movement.dueDate
                            ? QStringLiteral("Vence ") + formatDate(movement.dueDate)
                            : formatDate(std::optional(movement.movementAt.toLocalTime()));
    } else {
        row.subtitle += formatDateTime(movement.movementAt.toLocalTime());
    }
    if (isOverdueSale(movement, now))
        row.subtitle += QStringLiteral(" • VENCIDA");
    if (movement.isReversed())
        row.subtitle += QStringLiteral(" • ESTORNADA");

    row.trailingText = signedAmount(movement);
    if (movement.isPending())
        row.trailingTone = ListTone::Warning;
    else
        row.trailingTone = movement.isIn() ? ListTone::Success : ListTone::Error;
    // A reversed movement keeps its direction's tone and is struck through, as on the detail page.
    row.trailingStruck = movement.isReversed();
    return row;
}

QList<QPair<QString, QString>> detailFields(const FinancialMovement &movement)
{
    // The dash fills an absent party, so the "Fornecedor" and "Cliente" rows are always present.
    const QString none = QStringLiteral("—");
    QList<QPair<QString, QString>> fields{
        {QStringLiteral("Tipo"),
         movement.isIn() ? QStringLiteral("Entrada") : QStringLiteral("Saída")},
        {QStringLiteral("Status"), statusLabel(movement.status)},
        {QStringLiteral("Origem"), originLabel(movement.origin)},
        {QStringLiteral("Categoria"),
         movement.categoryName.value_or(QStringLiteral("Sem categoria"))},
        {QStringLiteral("Fornecedor"), movement.supplierName.value_or(none)},
        {QStringLiteral("Cliente"), movement.customerName.value_or(none)},
    };
    // The optional rows are appended only when they have a value, so the list's length varies;
    // "Data" is always present and follows any "Vencimento".
    if (movement.dueDate)
        fields.append({QStringLiteral("Vencimento"), formatDate(movement.dueDate)});
    fields.append({QStringLiteral("Data"), formatDateTime(movement.movementAt.toLocalTime())});
    // The payment method is shown only for sales; a method on a movement of any other origin is
    // left out.
    if (movement.isSale() && movement.paymentMethod)
        fields.append({QStringLiteral("Pagamento"), paymentMethodLabel(*movement.paymentMethod)});
    // An empty note counts as no note.
    if (movement.notes && !movement.notes->isEmpty())
        fields.append({QStringLiteral("Observação"), *movement.notes});
    if (movement.referenceId)
        fields.append({QStringLiteral("Referência"), *movement.referenceId});
    return fields;
}

} // namespace movement_rows
