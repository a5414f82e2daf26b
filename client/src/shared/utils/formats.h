#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// How the program writes and reads money, dates and quantities (R$ 1.234,56, 05/03/2025, 1,500).

QString formatMoney(double value);
QString formatDate(const std::optional<QDateTime> &value);
QString formatDate(const std::optional<QDate> &value);
QString formatDateTime(const std::optional<QDateTime> &value);
QString formatQty(double value);

// Reads "1.234,5" and "1.5"; none for empty or unreadable text.
std::optional<double> parseDecimalPt(const QString &text);
// A quantity as people type it in a form: "2,5" and "2.5" alike; -1 when it is not a number.
double readQuantity(const QString &text);

// A typed text without its surrounding blanks; none when nothing else is left.
std::optional<QString> trimmedOrNone(const QString &text);

// The money mask without currency sign: 123456 cents gives "1.234,56". The sign is dropped.
QString maskCents(qint64 cents);
QString moneyMaskFromValue(double value);
// Reais from masked text ("1.234,56" gives 1234.56); none when it holds no digit.
std::optional<double> parseMaskedMoney(const QString &text);
