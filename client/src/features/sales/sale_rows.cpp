/*
 * Turns sales and sale items into the texts and list rows that the sales pages show, and turns the
 * list's filter into the repository's query. Margin differences go through ExactDecimal so they
 * are taken on decimal values rather than on binary doubles.
 */
#include "features/sales/sale_rows.h"

#include "features/sales/receipt_content.h"
#include "shared/utils/exact_money.h"
#include "shared/utils/formats.h"

#include <QTime>

namespace sale_rows {

namespace {

// The difference of two amounts on their decimal values; the plain difference when either
// cannot be one.
double exactDifference(double a, double b)
{
    // If either side fails to convert, the plain double subtraction is used rather than giving no
    // result.
    const std::optional<ExactDecimal> left = ExactDecimal::fromDouble(a);
    const std::optional<ExactDecimal> right = ExactDecimal::fromDouble(b);
    return left && right ? (*left - *right).toDouble() : a - b;
}

} // namespace

int SalesFilter::activeCount() const
{
    // Each set value counts once and an empty status counts none, so all five set gives 5.
    return int(!status.isEmpty()) + int(start.has_value()) + int(end.has_value())
           + int(minTotal.has_value()) + int(maxTotal.has_value());
}

SaleFilter SalesFilter::toQuery() const
{
    SaleFilter query;
    query.status = status;
    if (start)
        query.start = QDateTime(*start, QTime(0, 0));
    if (end)
        query.end = QDateTime(*end, QTime(23, 59, 59));
    query.minTotal = minTotal;
    query.maxTotal = maxTotal;
    return query;
}

QString customerTitle(const Sale &sale)
{
    // A name of only spaces counts as missing. The current name wins over the one kept on the
    // sale.
    if (sale.customerName && !sale.customerName->trimmed().isEmpty())
        return *sale.customerName;
    if (sale.customerNameSnapshot && !sale.customerNameSnapshot->trimmed().isEmpty())
        return *sale.customerNameSnapshot;
    return QStringLiteral("Consumidor final");
}

ListItem saleRow(const Sale &sale)
{
    ListItem row;
    row.id = sale.id;
    row.title = customerTitle(sale);
    row.pictureShape = ListItem::PictureShape::Circle;
    row.iconName = sale.isCompleted() ? QStringLiteral("point_of_sale") : QStringLiteral("cancel");
    if (sale.sellerPhotoPath && !sale.sellerPhotoPath->isEmpty())
        row.picturePath = *sale.sellerPhotoPath;
    // The sale time is converted to local time. The seller goes on a second subtitle line only
    // when named.
    row.subtitle = formatDateTime(sale.soldAt.toLocalTime()) + QStringLiteral(" — ")
                   + sale.paymentMethodLabel();
    if (sale.sellerName && !sale.sellerName->isEmpty())
        row.subtitle += QStringLiteral("\nVendedor: ") + *sale.sellerName;
    row.trailingText = formatMoney(sale.total);
    row.trailingStruckOut = !sale.isCompleted();
    return row;
}

QString lineDetail(const SaleItem &item, bool viewCosts)
{
    const QChar bullet = receipt::screenSeparator;
    QString detail = formatQty(item.quantity) + QStringLiteral(" × ") + formatMoney(item.unitPrice);
    if (item.discount > 0)
        detail
            += QLatin1Char(' ') + bullet + QStringLiteral(" desc. ") + formatMoney(item.discount);
    // The margin is per unit, price less cost, with quantity and discount left out: a price of
    // 12,00 against a cost of 9,50 shows 2,50.
    if (viewCosts && item.unitCost) {
        detail += QLatin1Char(' ') + bullet + QStringLiteral(" margem ")
                  + formatMoney(exactDifference(item.unitPrice, *item.unitCost));
    }
    return detail;
}

std::optional<QString> marginText(const Sale &sale)
{
    // The negated test also turns away a zero, negative or NaN cost, so the division below never
    // divides by zero.
    if (!(sale.totalCost > 0))
        return std::nullopt;
    const double percent = exactDifference(sale.total, sale.totalCost) / sale.totalCost * 100;
    // QString::number writes a decimal point, which is swapped for the pt-BR comma: a total of 125
    // on a cost of 100 gives 25.0, shown as "25,0%".
    return QString::number(percent, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))
           + QLatin1Char('%');
}

} // namespace sale_rows
