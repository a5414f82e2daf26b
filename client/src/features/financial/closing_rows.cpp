/*
 * Turns financial closings and categories into list rows, and prepares the values the closings and
 * categories pages send or show, all without widgets. closingPeriod widens picked days into the
 * bounds a closing is created with. closingRow and categoryRow each build one ListItem, and may
 * add an action button whose key the page matches against reverseKey or toggleKey.
 * visibleCategories filters by status and sorts the result before rows are built from it.
 */
#include "features/financial/closing_rows.h"

#include "features/financial/data/financial_records.h"
#include "shared/utils/formats.h"

#include <algorithm>

namespace closing_rows {

QPair<QDateTime, QDateTime> closingPeriod(const QDate &first, const QDate &last)
{
    // A QDateTime made from a date and a time with no spec is local time, so it is not Qt::UTC and
    // financial_params::closing sends it without zone. Picking the 1st to the 31st of a month
    // gives 00:00:00 of the 1st and 23:59:59 of the 31st.
    return {QDateTime(first, QTime(0, 0, 0)), QDateTime(last, QTime(23, 59, 59))};
}

ListItem closingRow(const FinancialClosing &closing, bool mayReverse)
{
    // Any status other than exactly "closed" counts as not closed: an open, neutral lock and no
    // undo button.
    const bool closed = closing.status == QLatin1String("closed");
    ListItem item;
    item.id = closing.id;
    item.iconName = closed ? QStringLiteral("lock") : QStringLiteral("lock_open");
    item.iconTone = closed ? ListTone::Primary : ListTone::Neutral;
    item.title = formatDate(closing.periodStart.toLocalTime()) + QStringLiteral(" — ")
                 + formatDate(closing.periodEnd.toLocalTime());
    item.subtitle = QStringLiteral("Entradas: %1 • Saídas: %2\nSaldo: %3")
                        .arg(formatMoney(closing.totalIn), formatMoney(closing.totalOut),
                             formatMoney(closing.balance));
    // The suffix needs the exact status "reversed". Any other status that is not "closed" gets the
    // open lock with no suffix.
    if (!closed && closing.status == QLatin1String("reversed"))
        item.subtitle += QStringLiteral(" • ESTORNADO");
    // The button's key is reverseKey. ClosingsPage's actionTriggered handler matches it and starts
    // a reversal for the row's id.
    if (closed && mayReverse)
        item.actions.append({QString::fromLatin1(reverseKey), QStringLiteral("undo"),
                             QStringLiteral("Estornar fechamento")});
    return item;
}

QList<FinancialCategory> visibleCategories(const QList<FinancialCategory> &categories,
                                           const std::optional<QString> &status)
{
    QList<FinancialCategory> shown;
    for (const FinancialCategory &category : categories) {
        // A null status keeps every category, otherwise only exact matches stay. An unknown status
        // string therefore yields an empty list.
        if (!status || category.status == *status)
            shown.append(category);
    }
    // "in" sorts before "out"; names in plain text order, capitals first.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const FinancialCategory &a, const FinancialCategory &b) {
                         if (a.movementType != b.movementType)
                             return a.movementType < b.movementType;
                         return a.name < b.name;
                     });
    return shown;
}

ListItem categoryRow(const FinancialCategory &category, bool mayEdit)
{
    // Any type other than "in" is shown as money out.
    const bool in = category.movementType == QLatin1String("in");
    ListItem item;
    item.id = category.id;
    item.iconName = in ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward");
    item.iconTone = in ? ListTone::Success : ListTone::Error;
    item.title = category.name;
    item.subtitle = in ? QStringLiteral("Entrada") : QStringLiteral("Saída");
    if (category.isSystem)
        item.subtitle += QStringLiteral(" • Padrão do sistema");
    // A system category never gets the switch, even when mayEdit is true.
    if (mayEdit && !category.isSystem) {
        const bool active = category.isActive();
        // The icon shows the current state and the label names what a press does. An active
        // category shows toggle_on in green with "Desativar"; an inactive one shows toggle_off in
        // neutral with "Reativar".
        item.actions.append({QString::fromLatin1(toggleKey),
                             active ? QStringLiteral("toggle_on") : QStringLiteral("toggle_off"),
                             active ? QStringLiteral("Desativar") : QStringLiteral("Reativar"),
                             active ? ListTone::Success : ListTone::Neutral});
    }
    return item;
}

} // namespace closing_rows
