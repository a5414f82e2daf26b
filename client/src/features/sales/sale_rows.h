#pragma once

#include "features/sales/data/sales_repository.h"
#include "shared/widgets/list_item.h"

#include <QDate>
#include <QMetaType>

#include <optional>

// What the sales list and the sale detail say about a sale, apart from the pages so the texts
// can be checked without a backend.
namespace sale_rows {

// The list's filter as the person chose it: whole days and amounts, each optional.
struct SalesFilter
{
    // "completed", "canceled" or empty for all.
    QString status;
    std::optional<QDate> start;
    std::optional<QDate> end;
    std::optional<double> minTotal;
    std::optional<double> maxTotal;

    // How many of the five values are set (the filter button's badge).
    int activeCount() const;
    bool isEmpty() const { return activeCount() == 0; }
    // The start day from local midnight, the end day up to 23:59:59 local, so a one-day
    // period lists that whole day.
    SaleFilter toQuery() const;
};

// The customer's name (the one the sale kept when the customer was deleted), else
// "Consumidor final".
QString customerTitle(const Sale &sale);
// Seller's picture (or a sale or cancel icon), customer, "{data e hora} — {pagamento}" and
// "Vendedor: {nome}" beneath, and the total, grey and struck through once cancelled.
ListItem saleRow(const Sale &sale);
// "{quantidade} × {preço}", " • desc. {desconto}" when discounted and, for those who see
// costs, " • margem {preço − custo}".
QString lineDetail(const SaleItem &item, bool viewCosts);
// (total − cost) ÷ cost as "25,0%"; none without a cost.
std::optional<QString> marginText(const Sale &sale);

} // namespace sale_rows

Q_DECLARE_METATYPE(sale_rows::SalesFilter)
