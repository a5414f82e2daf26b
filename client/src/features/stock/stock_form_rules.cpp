/*
 * Form decisions without widgets: a character and ceiling check on exit quantities, the signed
 * difference a count makes and its text, the window of effective dates, and how a picked date and
 * time combine into one instant.
 */
#include "features/stock/stock_form_rules.h"

#include "shared/utils/formats.h"

namespace stock_form_rules {

bool exitQuantityAllowed(const QString &text, double stock)
{
    for (const QChar character : text) {
        if (!character.isDigit() && character != QLatin1Char('.') && character != QLatin1Char(','))
            return false;
    }
    const std::optional<double> value = parseDecimalPt(text);
    // Once the characters pass, text that parses to nothing is allowed; with a stock of 3, "5" is
    // refused and "2,5" passes when read as 2.5.
    return !value || *value <= stock;
}

std::optional<double> countDifference(std::optional<double> stock, const QString &countedText)
{
    if (!stock)
        return std::nullopt;
    const double counted = readQuantity(countedText);
    // Written so that a text read as not-a-number counts as no count either.
    if (!(counted >= 0))
        return std::nullopt;
    // With a stock of 10 and a count of "7", the result is -3, which differenceText writes with no
    // plus sign.
    return counted - *stock;
}

QString differenceText(double difference)
{
    return difference > 0 ? QLatin1Char('+') + formatQty(difference) : formatQty(difference);
}

QDate firstEffectiveDate(const QDate &today)
{
    // Only the year of today matters: any day of year Y gives 1 January of Y-5 and, below, 1
    // January of Y+1.
    return QDate(today.year() - 5, 1, 1);
}

QDate lastEffectiveDate(const QDate &today)
{
    return QDate(today.year() + 1, 1, 1);
}

std::optional<QDateTime> pickedInstant(const std::optional<QDateTime> &chosen, const QDateTime &now,
                                       const std::optional<QDate> &date,
                                       const std::optional<QTime> &time)
{
    if (!date)
        return chosen;
    // A new date with no time keeps the clock of the earlier choice: chosen at 14:30, a new day
    // gives that day at 14:30.
    const QTime base = chosen ? chosen->time() : now.time();
    const QTime kept = time.value_or(base);
    // Rebuilding the time from hour and minute drops any seconds.
    return QDateTime(*date, QTime(kept.hour(), kept.minute()));
}

} // namespace stock_form_rules
