/*
 * Builds the ListItem rows for the stock page's three tabs from StockEntry and StockMovement
 * records, without widgets or a backend. Each builder starts from productRow for the id, title and
 * picture, then adds a two-line subtitle whose second line is the formatted effective date. Entry
 * and exit rows get one action, keyed cancelEntryKey or reverseExitKey, only when the caller
 * allows reversal and the record qualifies.
 */
#include "features/stock/stock_rows.h"

#include "features/stock/data/stock_records.h"
#include "shared/utils/asset_names.h"
#include "shared/utils/formats.h"

namespace stock_rows {

namespace {

// Every row shows its product's picture, or the product placeholder, and its name.
ListItem productRow(const QString &id, const std::optional<QString> &productName,
                    const std::optional<QString> &coverPath)
{
    ListItem row;
    row.id = id;
    // The title falls back to "Produto" and the picture to the placeholder asset when the record
    // carries no name or cover.
    row.title = productName.value_or(QStringLiteral("Produto"));
    row.picturePath = coverPath.value_or(QString(AssetNames::productPlaceholder));
    row.pictureShape = ListItem::PictureShape::Rounded;
    return row;
}

} // namespace

ListItem entryRow(const StockEntry &entry, bool mayReverse)
{
    ListItem row = productRow(entry.id, entry.productName, entry.productCoverPath);
    // An inactive entry never reaches the action branch below, so a cancelled row always ends with
    // its total.
    if (!entry.isActive()) {
        row.title += QStringLiteral(" (cancelada)");
        row.pictureBadge = {QStringLiteral("close"), ListTone::Neutral};
    }
    row.subtitle = formatQty(entry.quantity) + QStringLiteral(" × ") + formatMoney(entry.unitCost);
    if (entry.supplierName)
        row.subtitle += QStringLiteral(" — ") + *entry.supplierName;
    row.subtitle += QLatin1Char('\n') + formatDateTime(entry.effectiveAt);
    // The action and the trailing total exclude each other: a reversible entry shows the button
    // where the total would be.
    if (mayReverse && entry.isActive()) {
        row.actions = {{QString::fromLatin1(cancelEntryKey), QStringLiteral("undo"),
                        QStringLiteral("Cancelar entrada")}};
    } else {
        row.trailingText = formatMoney(entry.totalCost);
    }
    return row;
}

ListItem exitRow(const StockMovement &exit, bool mayReverse)
{
    ListItem row = productRow(exit.id, exit.productName, exit.productCoverPath);
    row.subtitle = formatQty(exit.quantity) + QStringLiteral(" un");
    if (exit.withdrawalSectorName)
        row.subtitle += QStringLiteral(" — ") + *exit.withdrawalSectorName;
    row.subtitle += QLatin1Char('\n') + formatDateTime(exit.effectiveAt);
    // Exit rows have no trailing text, so one that cannot be reversed simply ends after its
    // subtitle.
    if (mayReverse && exit.isReversibleExit()) {
        row.actions = {{QString::fromLatin1(reverseExitKey), QStringLiteral("undo"),
                        QStringLiteral("Estornar saída")}};
    }
    return row;
}

ListItem adjustmentRow(const StockMovement &adjustment)
{
    ListItem row = productRow(adjustment.id, adjustment.productName, adjustment.productCoverPath);
    // Zero counts as a loss: it gets the minus badge and no plus sign. A quantity of 3 shows
    // "Diferença: +" before formatQty(3); any other value gets no prefix.
    const bool gained = adjustment.quantity > 0;
    row.pictureBadge = gained ? ListBadge{QStringLiteral("add"), ListTone::Success}
                              : ListBadge{QStringLiteral("remove"), ListTone::Warning};
    row.subtitle = QStringLiteral("Diferença: ") + (gained ? QStringLiteral("+") : QString())
                   + formatQty(adjustment.quantity) + QLatin1Char('\n')
                   + formatDateTime(adjustment.effectiveAt);
    return row;
}

} // namespace stock_rows
