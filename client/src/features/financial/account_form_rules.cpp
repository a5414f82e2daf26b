/*
 * Widget-free rules for the account forms: hiding salary categories from payables, reading the
 * installments field, and bounding the due-date picker to dates around the current year.
 */
#include "features/financial/account_form_rules.h"

#include "shared/utils/search_text.h"

namespace account_form_rules {

bool isSalaryCategory(const QString &name)
{
    // Accents, blanks and case are stripped, so " Salários " becomes "salarios" and matches.
    const QString plain = stripDiacritics(name).trimmed().toLower();
    return plain == QLatin1String("salario") || plain == QLatin1String("salarios");
}

QList<FinancialCategory> payableCategories(const QList<FinancialCategory> &categories)
{
    QList<FinancialCategory> offered;
    for (const FinancialCategory &category : categories) {
        if (!isSalaryCategory(category.name))
            offered.append(category);
    }
    return offered;
}

namespace {

// The whole number typed, or none when the text is not one (a fraction, a sign, letters).
std::optional<int> wholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only digits pass, so "+3", "-1" and "2,5" are refused before toInt is called.
    for (const QChar c : trimmed) {
        if (!c.isDigit())
            return std::nullopt;
    }
    bool ok = false;
    // ok is false for a number too large for an int.
    const int value = trimmed.toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

bool isValidInstallments(const QString &text)
{
    // An empty field is valid here, and sentInstallmentCount then sends no count.
    if (text.trimmed().isEmpty())
        return true;
    const std::optional<int> value = wholeNumber(text);
    return value && *value >= 1;
}

std::optional<int> sentInstallmentCount(SeriesScope scope, const QString &text)
{
    if (scope != SeriesScope::Future || !isValidInstallments(text))
        return std::nullopt;
    return wholeNumber(text);
}

QDate firstDueDate(const QDate &today)
{
    return QDate(today.year() - 2, 1, 1);
}

QDate lastDueDate(const QDate &today)
{
    return QDate(today.year() + 5, 1, 1);
}

QDate initialDueDate(const std::optional<QDate> &dueDate, const QDateTime &now)
{
    if (dueDate)
        return *dueDate;
    // Seven days in seconds are added to the current moment before its date is taken.
    return now.addSecs(7 * 24 * 60 * 60).date();
}

} // namespace account_form_rules
