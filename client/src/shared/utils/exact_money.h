#pragma once

#include <QList>
#include <QtGlobal>

#include <compare>
#include <optional>

// Money arithmetic on the decimal values the numbers stand for. A double such as 10.1 is the
// decimal 10.1 to the user and to the database; rounding its binary expansion (10.0999...)
// would put the client a cent away from the stored result at half-cent values.
// GCC and Clang's 128-bit integer; __extension__ keeps -Wpedantic quiet about it.
__extension__ using WideInt = __int128;

class ExactDecimal
{
public:
    // The decimal of the shortest text that reads back as `value`; none for values too large,
    // too small or not finite to be money.
    static std::optional<ExactDecimal> fromDouble(double value);
    static ExactDecimal fromInteger(qint64 value);

    ExactDecimal operator+(const ExactDecimal &other) const;
    ExactDecimal operator-(const ExactDecimal &other) const;
    ExactDecimal operator*(const ExactDecimal &other) const;
    // This value divided by 10^places, exactly.
    ExactDecimal shiftedRight(int places) const;

    std::strong_ordering operator<=>(const ExactDecimal &other) const;
    bool operator==(const ExactDecimal &other) const;

    // The nearest double, as reading the decimal's text would give.
    double toDouble() const;

    // Whole cents, halves away from zero.
    qint64 roundedCents() const;
    // Whole cents of this value divided into `parts` equal shares (parts >= 1), halves away
    // from zero, without rounding the value first.
    qint64 roundedCentsOfShare(int parts) const;

private:
    ExactDecimal(WideInt digits, int scale);

    // value = m_digits × 10^-m_scale
    WideInt m_digits = 0;
    int m_scale = 0;
};

// Reais rounded to cents, halves away from zero, on the decimal value.
double roundToCents(double reais);

// `price` less `percent` per cent, rounded to cents as above.
double discountedByPercent(double price, double percent);

// `percent` per cent of `amount`, rounded to cents as above.
double percentOf(double amount, double percent);

// The sum of stored amounts on their decimal values, so 0,10 + 0,20 is 0,30 to the cent; an
// amount beyond what a decimal holds counts as zero.
double exactSumOf(const QList<double> &amounts);
