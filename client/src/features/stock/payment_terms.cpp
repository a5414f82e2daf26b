/*
 * Builds the choices and the preview of a purchase's payment terms. A frequency gives its option
 * texts, an option or the picked dates become day offsets from a first due date, and the total
 * splits into cent-exact amounts that pair with those dates as installments.
 */
#include "features/stock/payment_terms.h"

#include "shared/utils/exact_money.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>

namespace payment_terms {

namespace {

// Offsets of `step` days: "7", "7/14", … up to `longest` installments.
QStringList optionsEvery(int step, int longest)
{
    QStringList result;
    QString option;
    // Each option extends the previous one, so optionsEvery(7, 7) runs from "7" to
    // "7/14/21/28/35/42/49".
    for (int k = 1; k <= longest; ++k) {
        if (!option.isEmpty())
            option += QLatin1Char('/');
        option += QString::number(step * k);
        result.append(option);
    }
    return result;
}

} // namespace

QList<PaymentFrequency> frequencies()
{
    return {PaymentFrequency::AtOnce, PaymentFrequency::Weekly, PaymentFrequency::Fortnightly,
            PaymentFrequency::Monthly, PaymentFrequency::Custom};
}

QString frequencyLabel(PaymentFrequency frequency)
{
    switch (frequency) {
    case PaymentFrequency::AtOnce:
        return QStringLiteral("À vista");
    case PaymentFrequency::Weekly:
        return QStringLiteral("Semanal");
    case PaymentFrequency::Fortnightly:
        return QStringLiteral("Quinzenal");
    case PaymentFrequency::Monthly:
        return QStringLiteral("Mensal");
    case PaymentFrequency::Custom:
        break;
    }
    // Custom, and any value outside the enum, share this label.
    return QStringLiteral("Personalizado");
}

QStringList options(PaymentFrequency frequency)
{
    switch (frequency) {
    case PaymentFrequency::Weekly:
        return optionsEvery(7, 7);
    case PaymentFrequency::Fortnightly:
        // Fortnightly offers up to nine terms ("15" … "15/30/…/135"), and monthly up to six ("30"
        // … "…/180").
        return optionsEvery(15, 9);
    case PaymentFrequency::Monthly:
        return optionsEvery(30, 6);
    case PaymentFrequency::AtOnce:
    case PaymentFrequency::Custom:
        break;
    }
    return {};
}

int defaultOptionIndex(PaymentFrequency frequency)
{
    // Index 1 is the two-installment option where options exist; index 0 is used otherwise.
    return options(frequency).isEmpty() ? 0 : 1;
}

int installmentCount(const QString &option)
{
    // "30/60/90" has two slashes and makes 3 installments; a text without slashes makes 1.
    return int(option.count(QLatin1Char('/'))) + 1;
}

QList<QDate> distinctSortedDates(QList<QDate> dates)
{
    std::sort(dates.begin(), dates.end());
    // unique removes only adjacent repeats, which is why the sort comes first.
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    return dates;
}

QList<int> offsets(PaymentFrequency frequency, int optionIndex, const QList<QDate> &customDates)
{
    if (frequency == PaymentFrequency::Custom) {
        const QList<QDate> dates = distinctSortedDates(customDates);
        // No picked dates yields a single installment on the first due date.
        if (dates.isEmpty())
            return {0};
        QList<int> result;
        for (const QDate &date : dates)
            result.append(int(dates.first().daysTo(date)));
        return result;
    }
    const QStringList available = options(frequency);
    if (available.isEmpty())
        return {0};
    // The index is clamped to the options, so any index picks a valid one. "30/60/90" yields step
    // 30 and offsets 0, 30, 60, with the first installment on the first due date itself.
    const QStringList parts =
        available.at(std::clamp(optionIndex, 0, int(available.size()) - 1)).split(QLatin1Char('/'));
    const int step = parts.first().toInt();
    QList<int> result;
    for (int k = 0; k < parts.size(); ++k)
        result.append(k * step);
    return result;
}

QDate firstDueDateUsed(PaymentFrequency frequency, const QDate &firstDueDate,
                       const QList<QDate> &customDates)
{
    if (frequency == PaymentFrequency::Custom && !customDates.isEmpty())
        return *std::min_element(customDates.begin(), customDates.end());
    return firstDueDate;
}

QList<double> amounts(double quantity, double unitCost, int count)
{
    if (count < 1)
        return {};
    const std::optional<ExactDecimal> exactQuantity = ExactDecimal::fromDouble(quantity);
    const std::optional<ExactDecimal> exactCost = ExactDecimal::fromDouble(unitCost);
    qint64 shareCents = 0;
    qint64 lastCents = 0;
    if (exactQuantity && exactCost) {
        const ExactDecimal total = *exactQuantity * *exactCost;
        // For a total of 30.00 in 7 installments, the share is 4.29 and the last is 30.00 − 6 ×
        // 4.29 = 4.26.
        shareCents = total.roundedCentsOfShare(count);
        lastCents = (total - ExactDecimal::fromInteger(shareCents * (count - 1)).shiftedRight(2))
                        .roundedCents();
    } else {
        // Beyond any real purchase; the binary product is as close as it gets.
        const double total = quantity * unitCost;
        // The same rule in binary floating point, used when either number has no exact decimal
        // form.
        shareCents = qint64(std::llround(total / count * 100));
        lastCents = qint64(std::llround(total * 100)) - shareCents * (count - 1);
    }
    QList<double> result(count - 1, double(shareCents) / 100.0);
    result.append(double(lastCents) / 100.0);
    return result;
}

QList<Installment> installments(const QDate &firstDueDateUsed, const QList<int> &offsets,
                                double quantity, double unitCost)
{
    // amounts gives one value per offset, so split.at(k) always exists; no offsets gives no
    // installments.
    const QList<double> split = amounts(quantity, unitCost, int(offsets.size()));
    QList<Installment> result;
    for (qsizetype k = 0; k < offsets.size(); ++k)
        result.append({firstDueDateUsed.addDays(offsets.at(k)), split.at(k)});
    return result;
}

QString quantityText(double quantity)
{
    // 3.0 shows as "3"; 2.5 shows as "2,500" in the Brazilian Portuguese locale.
    if (quantity == std::floor(quantity))
        return QString::number(qint64(quantity));
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(quantity, 'f', 3);
}

} // namespace payment_terms
