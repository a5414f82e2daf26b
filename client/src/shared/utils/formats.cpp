/*
 * Writes money, quantities and dates in the Brazilian style and reads typed numbers back.
 * formatMoney and formatQty round through scaleExact, which works on the double's exact binary
 * value with 64-bit integers; groupThousands adds the dot separators. kNone is the text for a
 * missing, invalid or non-finite value. The cents-mask helpers work on whole cents and add no
 * currency sign.
 */
#include "shared/utils/formats.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const QString kNone = QStringLiteral("—");

struct Scaled
{
    bool negative = false;
    std::uint64_t magnitude = 0; // |value| × 10^decimals, rounded
};

// Rounds |value| × 10^decimals half away from zero, on the exact binary value of the double
// (not on its shortest decimal text), using integer arithmetic only: value = m × 2^e exactly.
std::optional<Scaled> scaleExact(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::nullopt;
    Scaled result;
    result.negative = value < 0;
    std::uint64_t factor = 1;
    for (int i = 0; i < decimals; ++i)
        factor *= 10;

    int exponent = 0;
    // frexp splits |value| into a fraction and a power of two. Scaling the fraction by 2^53 gives
    // an integer mantissa, so |value| = mantissa × 2^(exponent − 53) exactly.
    const double fraction = std::frexp(std::fabs(value), &exponent); // [0.5, 1)
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    // mantissa < 2^53 and factor <= 1000 < 2^10, so the product fits in 63 bits.
    const std::uint64_t product = mantissa * factor;
    if (exponent >= 0) {
        // The shift is refused when product × 2^exponent would reach 2^63, which the bits at
        // position 63 − exponent and above reveal.
        if (exponent > 62 || (product >> (63 - exponent)) != 0)
            return std::nullopt; // far beyond any amount of money
        result.magnitude = product << exponent;
        return result;
    }
    const int shift = -exponent;
    if (shift >= 64) {
        result.magnitude = 0; // below 2^-1, rounds to zero
        return result;
    }
    const std::uint64_t quotient = product >> shift;
    const std::uint64_t remainder = product & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    // The dropped low bits are compared with half of 2^shift. For 0.125 at two decimals, 100·2^52
    // shifted right 55 gives quotient 12 with a remainder of exactly half, so 13.
    result.magnitude = quotient + (remainder >= half ? 1 : 0);
    return result;
}

QString groupThousands(const QString &digits)
{
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    const qsizetype count = digits.size();
    for (qsizetype i = 0; i < count; ++i) {
        // A dot goes before each digit that starts a group of three counted from the right:
        // "1234567" gives "1.234.567".
        if (i > 0 && (count - i) % 3 == 0)
            grouped.append(QLatin1Char('.'));
        grouped.append(digits.at(i));
    }
    return grouped;
}

QString pad2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString formatMoney(double value)
{
    const std::optional<Scaled> scaled = scaleExact(value, 2);
    QString integerPart;
    QString decimals;
    // 1234.5 scales to 123450 cents, split into "1234" and "50", and prints as "R$ 1.234,50".
    bool negative = value < 0;
    if (scaled) {
        integerPart = QString::number(scaled->magnitude / 100);
        decimals = QStringLiteral("%1").arg(scaled->magnitude % 100, 2, 10, QLatin1Char('0'));
    } else if (std::isfinite(value)) {
        // Beyond 2^63 cents: the fixed-point text is exact enough for such a number.
        const QString fixed = QString::number(std::fabs(value), 'f', 2);
        integerPart = fixed.left(fixed.size() - 3);
        decimals = fixed.right(2);
    } else {
        return kNone;
    }
    return QStringLiteral("R$ ") + (negative ? QStringLiteral("-") : QString())
           + groupThousands(integerPart) + QLatin1Char(',') + decimals;
}

QString formatDate(const std::optional<QDateTime> &value)
{
    if (!value || !value->isValid())
        return kNone;
    return formatDate(std::optional<QDate>(value->date()));
}

QString formatDate(const std::optional<QDate> &value)
{
    if (!value || !value->isValid())
        return kNone;
    return QStringLiteral("%1/%2/%3")
        .arg(pad2(value->day()), pad2(value->month()), QString::number(value->year()));
}

QString formatDateTime(const std::optional<QDateTime> &value)
{
    if (!value || !value->isValid())
        return kNone;
    const QTime time = value->time();
    // Hours and minutes follow the date, each padded to two digits: 9:05 gives "09:05".
    return formatDate(value) + QLatin1Char(' ') + pad2(time.hour()) + QLatin1Char(':')
           + pad2(time.minute());
}

QString formatQty(double value)
{
    if (!std::isfinite(value))
        return kNone;
    // Whole quantities print without decimals, 3.0 as "3". Zero, including −0.0, which compares
    // equal to it, returns "0" directly.
    if (value == std::round(value)) {
        if (value == 0)
            return QStringLiteral("0");
        return QString::number(value, 'f', 0);
    }
    // Fractions keep three decimals, rounded on the exact binary value: 1.5 gives "1,500".
    const std::optional<Scaled> scaled = scaleExact(value, 3);
    if (!scaled)
        return QString::number(value, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','));
    return (scaled->negative ? QStringLiteral("-") : QString())
           + QString::number(scaled->magnitude / 1000) + QLatin1Char(',')
           + QStringLiteral("%1").arg(scaled->magnitude % 1000, 3, 10, QLatin1Char('0'));
}

std::optional<double> parseDecimalPt(const QString &text)
{
    QString normalized = text.trimmed();
    if (normalized.isEmpty())
        return std::nullopt;
    // A comma marks the Brazilian form: dots then separate thousands and are dropped, and the
    // comma becomes the point. Without a comma the dot stays the decimal point, so "1.5" is 1.5
    // and "1.234,5" is 1234.5.
    if (normalized.contains(QLatin1Char(','))) {
        normalized.remove(QLatin1Char('.'));
        normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    // "nan" and "inf" parse, but they are no amount anyone means to type.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

double readQuantity(const QString &text)
{
    bool ok = false;
    // No thousands separators are read here: "1.234,5" becomes "1.234.5", which does not parse, so
    // the result is -1.
    const double value = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? value : -1;
}

QString maskCents(qint64 cents)
{
    // The magnitude as unsigned, so the most negative value does not overflow.
    const std::uint64_t magnitude = cents < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(cents)
                                              : static_cast<std::uint64_t>(cents);
    QString digits = QString::number(magnitude);
    // Pads to at least three digits so a whole part is always left: 5 cents gives "005", then
    // "0,05".
    if (digits.size() < 3)
        digits = QString(3 - digits.size(), QLatin1Char('0')) + digits;
    return groupThousands(digits.left(digits.size() - 2)) + QLatin1Char(',') + digits.right(2);
}

QString moneyMaskFromValue(double value)
{
    // Rounded cents that are non-finite or beyond 9e18, near the qint64 limit, become 0 rather
    // than reaching the cast.
    const double cents = std::round(value * 100);
    if (!std::isfinite(cents) || std::fabs(cents) > 9.0e18)
        return maskCents(0);
    return maskCents(static_cast<qint64>(cents));
}

std::optional<double> parseMaskedMoney(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // All digits are read together as cents, so separators never matter: "1.234,56" gives 123456 ÷
    // 100.
    return digits.toDouble() / 100;
}

std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}
