#pragma once

#include "shared/widgets/list_item.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

struct FinancialCategory;
struct FinancialClosing;

// What the closings and categories pages decide and say without widgets.
namespace closing_rows {

// The key of a closed row's "Estornar fechamento" button and of a category's switch.
inline constexpr char reverseKey[] = "reverse";
inline constexpr char toggleKey[] = "toggle";

// The local times a closing of the days `first` to `last` is sent with: 00:00:00 of the first
// and 23:59:59 of the last, without zone (the backend reads them in the organization's zone).
QPair<QDateTime, QDateTime> closingPeriod(const QDate &first, const QDate &last);

// A closed lock (open and grey once reversed); "{início} — {fim}"; the money in and out over the
// balance, " • ESTORNADO" after it once reversed; the undo button on a closed row only when
// `mayReverse`.
ListItem closingRow(const FinancialClosing &closing, bool mayReverse);

// The category status filter: "active", "inactive" or none for all.
QList<FinancialCategory> visibleCategories(const QList<FinancialCategory> &categories,
                                           const std::optional<QString> &status);
// An arrow down in green (money in) or up in red (money out); the name over "Entrada" or
// "Saída", " • Padrão do sistema" for a system category; the switch only when `mayEdit` and
// the category is not a system one.
ListItem categoryRow(const FinancialCategory &category, bool mayEdit);

} // namespace closing_rows
