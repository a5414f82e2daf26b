/*
 * Turns a stored Sale, and optionally the store's receipt data, into the receipt's displayable
 * Content: title and heading lines, short code and date, info rows, item lines, totals rows and
 * installment rows. It also derives the receipt's file name and share text. Every money value is
 * formatted through formatMoney, and every date is shown in local time.
 */
#include "features/sales/receipt_content.h"

#include "shared/utils/exact_money.h"
#include "shared/utils/formats.h"

#include <QRegularExpression>

namespace receipt {

namespace {

// Shown as the customer when neither the current name nor the kept one has text.
const QString finalConsumer = QStringLiteral("Consumidor final");

// A name of blanks counts as absent.
bool present(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

// The sum of the stored line amounts, on their decimal values.
double linesTotal(const QList<SaleItem> &items)
{
    QList<double> subtotals;
    for (const SaleItem &item : items)
        subtotals.append(item.subtotal);
    return exactSumOf(subtotals);
}

// Rows come in this order: Itens, then Desconto only when above 0, then Total (emphasized). Juros
// and Total cobrado follow only when interest is above 0. Example: total 100, interest 12, no
// installment total: the rows are Itens, Total 100, Juros 12, Total cobrado 112.
QList<TotalRow> totalsOf(const Sale &sale)
{
    QList<TotalRow> totals{{QStringLiteral("Itens"), formatMoney(linesTotal(sale.items))}};
    if (sale.discount > 0)
        totals.append(
            {QStringLiteral("Desconto"), QStringLiteral("-") + formatMoney(sale.discount)});
    totals.append({QStringLiteral("Total"), formatMoney(sale.total), true});
    if (sale.interestAmount > 0) {
        totals.append({QStringLiteral("Juros"), formatMoney(sale.interestAmount)});
        // A sale stored before the installment total was kept still charged total plus interest.
        double charged = sale.installmentTotal.value_or(0);
        // The sum is taken on decimal values. If either value cannot be converted, `charged` keeps
        // its starting 0.
        if (!sale.installmentTotal) {
            const std::optional<ExactDecimal> total = ExactDecimal::fromDouble(sale.total);
            const std::optional<ExactDecimal> interest
                = ExactDecimal::fromDouble(sale.interestAmount);
            if (total && interest)
                charged = (*total + *interest).toDouble();
        }
        totals.append({QStringLiteral("Total cobrado"), formatMoney(charged), true});
    }
    return totals;
}

} // namespace

// Example: quantityPrice "2 × 5", separator '·', discount "1" gives "2 × 5 · desc. 1". Without a
// discount, only "2 × 5".
QString Line::detail(QChar separator) const
{
    if (discount.isEmpty())
        return quantityPrice;
    return quantityPrice + QLatin1Char(' ') + separator + QStringLiteral(" desc. ") + discount;
}

// Gives "#" followed by the code, the separator between blanks, then the sale time.
QString Content::codeLine(QChar separator) const
{
    return QLatin1Char('#') + code + QLatin1Char(' ') + separator + QLatin1Char(' ') + soldAt;
}

Content build(const Sale &sale, const QString &organizationName,
              const std::optional<StoreData> &store)
{
    Content content;
    // Without a store record, or with custom receipts off, the title is the organization name and
    // no logo or heading lines are set.
    const bool custom = store && store->customReceipt;
    const QString legalName = custom ? store->legalName.trimmed() : QString();
    // Even with custom receipts on, a blank legal name falls back to the organization name.
    content.title = legalName.isEmpty() ? organizationName : legalName;
    if (custom) {
        if (store->hasLogo())
            content.logoPath = store->logoPath->trimmed();
        if (!store->cnpj.isEmpty())
            content.headingLines.append(store->documentLabel() + QLatin1Char(' ')
                                        + store->formattedDocument());
        // Phone comes before email, and empty ones are skipped.
        for (const QString &line : {store->phone, store->email}) {
            if (!line.isEmpty())
                content.headingLines.append(line);
        }
    }
    // The first 8 characters of the id, uppercased, serve as the receipt's short code.
    content.code = sale.id.left(8).toUpper();
    content.soldAt = formatDateTime(sale.soldAt.toLocalTime());
    // Only the exact status "canceled" marks the receipt as cancelled.
    content.cancelled = sale.status == QLatin1String("canceled");

    // The sale's customerName already falls back to the name kept when the customer was deleted.
    const QString customer = present(sale.customerName)           ? *sale.customerName
                             : present(sale.customerNameSnapshot) ? *sale.customerNameSnapshot
                                                                  : finalConsumer;
    content.info.append({QStringLiteral("Cliente"), customer});
    // The seller's photo is carried only when a seller name is shown.
    if (sale.sellerName && !sale.sellerName->isEmpty()) {
        content.info.append({QStringLiteral("Vendedor"), *sale.sellerName, true});
        content.sellerPhotoPath = sale.sellerPhotoPath;
    }
    content.info.append({QStringLiteral("Pagamento"), sale.paymentMethodLabel()});
    // A single installment or none adds no Parcelas row. Three installments show "3x".
    if (sale.installmentsCount.value_or(0) > 1)
        content.info.append({QStringLiteral("Parcelas"),
                             QString::number(*sale.installmentsCount) + QLatin1Char('x')});
    if (present(sale.notes))
        content.info.append({QStringLiteral("Observação"), sale.notes->trimmed()});

    for (const SaleItem &item : sale.items) {
        Line line;
        // A line with neither a service name nor a product name is shown as "Item".
        line.name = item.displayName().value_or(QStringLiteral("Item"));
        line.quantityPrice
            = formatQty(item.quantity) + QStringLiteral(" × ") + formatMoney(item.unitPrice);
        if (item.discount > 0)
            line.discount = formatMoney(item.discount);
        line.amount = formatMoney(item.subtotal);
        content.lines.append(line);
    }
    content.totals = totalsOf(sale);
    for (const SaleInstallment &installment : sale.installments) {
        // The number is padded to two digits, so installment 3 reads "03".
        content.installments.append(
            {QStringLiteral("%1").arg(installment.installmentNumber, 2, 10, QLatin1Char('0')),
             formatDate(installment.dueDate.toLocalTime()),
             installmentStatusWord(installment.status), formatMoney(installment.amount)});
    }
    return content;
}

QString installmentStatusWord(const QString &status)
{
    if (status == QLatin1String("paid"))
        return QStringLiteral("pago");
    if (status == QLatin1String("pending"))
        return QStringLiteral("pendente");
    if (status == QLatin1String("overdue"))
        return QStringLiteral("atrasada");
    if (status == QLatin1String("canceled"))
        return QStringLiteral("cancelada");
    // An unknown status is shown unchanged.
    return status;
}

QString fileBaseName(const Sale &sale)
{
    // Separators and what Windows refuses, so the name works wherever the file is sent.
    static const QRegularExpression forbidden(QStringLiteral(R"([\\/:*?"<>|\x00-\x1f])"));
    // Only the current customer name is used, not the kept snapshot. Removed characters close up,
    // so "Ana/Lima" becomes "AnaLima", and runs of blanks collapse to one.
    QString customer = sale.customerName.value_or(QString());
    customer.remove(forbidden);
    customer = customer.simplified();
    if (customer.isEmpty())
        customer = QStringLiteral("Cliente");
    // Example: customer "Ana", sold on the 5th of March 2024 local time, gives "Recibo Ana
    // 05-03-24".
    return QStringLiteral("Recibo %1 %2")
        .arg(customer, sale.soldAt.toLocalTime().toString(QStringLiteral("dd-MM-yy")));
}

QString shareText(const Sale &sale)
{
    // The installment total is preferred, so a credit sale shows what the customer is charged,
    // interest included.
    return QStringLiteral("Recibo %1 — %2")
        .arg(sale.id.left(8), formatMoney(sale.installmentTotal.value_or(sale.total)));
}

} // namespace receipt
