#pragma once

#include "features/financial/data/financial_records.h"
#include "features/financial/data/financial_repository.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the payable and receivable forms decide without widgets: which categories a payable may
// take, the installments field of a series, and the dates the due-date picker offers.
namespace account_form_rules {

// Salaries are made from salary configurations, never typed: a category named "Salário" or
// "Salários" (accents, case and blanks aside) is not offered on the payable form.
bool isSalaryCategory(const QString &name);
QList<FinancialCategory> payableCategories(const QList<FinancialCategory> &categories);

// An empty installments field leaves the series' count alone; otherwise it must be a whole
// number of at least 1.
bool isValidInstallments(const QString &text);
// The count an edit sends: only with the scope Future and a typed number.
std::optional<int> sentInstallmentCount(SeriesScope scope, const QString &text);

// The due-date picker: 1 January two years back to 1 January five years ahead, opening on the
// account's due date or a week from now.
QDate firstDueDate(const QDate &today);
QDate lastDueDate(const QDate &today);
QDate initialDueDate(const std::optional<QDate> &dueDate, const QDateTime &now);

} // namespace account_form_rules
