#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// What the stock forms decide without widgets: which exit quantities can be typed, the
// difference a count makes and the instant the "Data efetiva" pickers give.
namespace stock_form_rules {

// Whether the exit quantity field may hold `text`: digits, "." and "," only, and read as a
// pt-BR decimal no more than `stock` (an exit can never take more than there is).
bool exitQuantityAllowed(const QString &text, double stock);

// The count minus the stock, once a product is chosen and the count reads as a number of at
// least 0; none otherwise.
std::optional<double> countDifference(std::optional<double> stock, const QString &countedText);
// "+3" for a gain, "-3" for a loss, "0" for none, quantities as the program writes them.
QString differenceText(double difference);

// The dates an effective instant can fall on: from 1 January five years back to 1 January of
// next year.
QDate firstEffectiveDate(const QDate &today);
QDate lastEffectiveDate(const QDate &today);

// The instant after picking: no date keeps `chosen` as it was; no time keeps the hour and
// minute of `chosen`, or of `now` when none was chosen.
std::optional<QDateTime> pickedInstant(const std::optional<QDateTime> &chosen, const QDateTime &now,
                                       const std::optional<QDate> &date,
                                       const std::optional<QTime> &time);

} // namespace stock_form_rules
