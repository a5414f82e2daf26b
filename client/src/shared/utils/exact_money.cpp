/*
 * Does money arithmetic on the decimal a double was written as, not on its binary value.
 * fromDouble reads the double's shortest fixed-point text into a 128-bit integer and a count of
 * decimal places. The operators combine these exactly, and a single half-away rounding to cents
 * comes at the end. The free functions convert their doubles this way and fall back to plain
 * double arithmetic when fromDouble refuses a value.
 */
#include "shared/utils/exact_money.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// Beyond these, a double is no amount of money the program handles and the exact path could
// overflow 128 bits in a product; the callers then round the double itself.
constexpr double largestAmount = 1e15;
// A double whose shortest text needs more than 12 decimal places is refused: 1e-13 reads as
// "0.0000000000001", scale 13.
constexpr int largestScale = 12;

WideInt powerOfTen(int exponent)
{
    WideInt result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// Rounds numerator ÷ divisor (divisor > 0) to an integer, halves away from zero.
WideInt divideHalfAway(WideInt numerator, WideInt divisor)
{
    const bool negative = numerator < 0;
    const WideInt magnitude = negative ? -numerator : numerator;
    WideInt quotient = magnitude / divisor;
    // Doubling the remainder compares it with half the divisor without a fraction: 25 ÷ 10 leaves
    // 5, and 10 ≥ 10, so the result is 3; −25 gives −3.
    if ((magnitude % divisor) * 2 >= divisor)
        ++quotient;
    return negative ? -quotient : quotient;
}

// Rounds digits × 10^-scale to an integer, halves away from zero.
WideInt roundHalfAway(WideInt digits, int scale)
{
    // A target scale at or below zero only multiplies: 12.3 held as 123 at scale 1 and asked in
    // cents is roundHalfAway(123, −1) = 1230.
    if (scale <= 0)
        return digits * powerOfTen(-scale);
    return divideHalfAway(digits, powerOfTen(scale));
}

} // namespace

ExactDecimal::ExactDecimal(WideInt digits, int scale)
    : m_digits(digits)
    , m_scale(scale)
{}

std::optional<ExactDecimal> ExactDecimal::fromDouble(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= largestAmount)
        return std::nullopt;
    std::array<char, 64> buffer{};
    // to_chars without a precision writes the shortest fixed text that reads back as the same
    // double, so 10.1 gives "10.1", not its binary expansion.
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::fixed);
    if (written.ec != std::errc())
        return std::nullopt;
    const std::string_view text(buffer.data(), static_cast<size_t>(written.ptr - buffer.data()));
    WideInt digits = 0;
    int scale = 0;
    bool afterPoint = false;
    // The sign and the point are skipped; each digit is appended and those after the point are
    // counted: "-10.25" gives 1025 at scale 2, and the sign is put back from the double.
    for (const char c : text) {
        if (c == '.') {
            afterPoint = true;
        } else if (c >= '0' && c <= '9') {
            digits = digits * 10 + (c - '0');
            if (afterPoint)
                ++scale;
        }
    }
    if (scale > largestScale)
        return std::nullopt;
    return ExactDecimal(value < 0 ? -digits : digits, scale);
}

ExactDecimal ExactDecimal::fromInteger(qint64 value)
{
    return ExactDecimal(value, 0);
}

ExactDecimal ExactDecimal::operator+(const ExactDecimal &other) const
{
    const int scale = std::max(m_scale, other.m_scale);
    // Both values are brought to the larger scale before adding: 1.5 (15, scale 1) plus 0.25 (25,
    // scale 2) is 150 + 25 = 175 at scale 2.
    return ExactDecimal(m_digits * powerOfTen(scale - m_scale)
                            + other.m_digits * powerOfTen(scale - other.m_scale),
                        scale);
}

ExactDecimal ExactDecimal::operator-(const ExactDecimal &other) const
{
    return *this + ExactDecimal(-other.m_digits, other.m_scale);
}

ExactDecimal ExactDecimal::operator*(const ExactDecimal &other) const
{
    // Digits multiply and scales add, so nothing is lost: 1.5 × 0.25 is 15 × 25 = 375 at scale 3,
    // which is 0.375.
    return ExactDecimal(m_digits * other.m_digits, m_scale + other.m_scale);
}

ExactDecimal ExactDecimal::shiftedRight(int places) const
{
    return ExactDecimal(m_digits, m_scale + places);
}

std::strong_ordering ExactDecimal::operator<=>(const ExactDecimal &other) const
{
    const WideInt difference = (*this - other).m_digits;
    if (difference < 0)
        return std::strong_ordering::less;
    if (difference > 0)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

bool ExactDecimal::operator==(const ExactDecimal &other) const
{
    return (*this <=> other) == std::strong_ordering::equal;
}

double ExactDecimal::toDouble() const
{
    // Through the decimal text, so the one rounding to binary is the correctly rounded parse.
    const bool negative = m_digits < 0;
    WideInt magnitude = negative ? -m_digits : m_digits;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude > 0);
    const auto scale = static_cast<size_t>(m_scale);
    // Left-pads with zeros so a digit stands before the point: 5 at scale 3 becomes "0005", then
    // "0.005".
    if (digits.size() <= scale)
        digits.insert(0, scale - digits.size() + 1, '0');
    if (scale > 0)
        digits.insert(digits.size() - scale, 1, '.');
    if (negative)
        digits.insert(digits.begin(), '-');
    double value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

qint64 ExactDecimal::roundedCents() const
{
    // Asking for two places fewer counts in cents: 10.125 (10125, scale 3) gives
    // roundHalfAway(10125, 1) = 1012 remainder 5, rounded up to 1013.
    return static_cast<qint64>(roundHalfAway(m_digits, m_scale - 2));
}

// Divides once, after scaling, so the share is never rounded before the split. With two places or
// fewer, the value is scaled up to cents first: 10 (10, scale 0) in 3 parts is 1000 ÷ 3 = 333
// remainder 1, so 333.
qint64 ExactDecimal::roundedCentsOfShare(int parts) const
{
    // cents = digits × 10^(2 - scale) ÷ parts
    if (m_scale <= 2)
        return static_cast<qint64>(
            divideHalfAway(m_digits * powerOfTen(2 - m_scale), static_cast<WideInt>(parts)));
    // With more than two places, the extra power of ten joins the divisor instead: 1.005 (1005,
    // scale 3) in 1 part is 1005 ÷ 10, remainder 5, so 101.
    return static_cast<qint64>(
        divideHalfAway(m_digits, static_cast<WideInt>(parts) * powerOfTen(m_scale - 2)));
}

double roundToCents(double reais)
{
    const std::optional<ExactDecimal> exact = ExactDecimal::fromDouble(reais);
    if (!exact)
        return std::round(reais * 100.0) / 100.0;
    return static_cast<double>(exact->roundedCents()) / 100.0;
}

double discountedByPercent(double price, double percent)
{
    const std::optional<ExactDecimal> exactPrice = ExactDecimal::fromDouble(price);
    const std::optional<ExactDecimal> exactPercent = ExactDecimal::fromDouble(percent);
    if (!exactPrice || !exactPercent)
        return roundToCents(price * (1.0 - percent / 100.0));
    // price × (100 − percent) ÷ 100, exactly, then one rounding: 19.99 less 15 % is 1999 × 85 =
    // 169915, shifted to 16.9915 and rounded to 1699 cents.
    const ExactDecimal kept = ExactDecimal::fromInteger(100) - *exactPercent;
    const ExactDecimal result = (*exactPrice * kept).shiftedRight(2);
    return static_cast<double>(result.roundedCents()) / 100.0;
}

double percentOf(double amount, double percent)
{
    const std::optional<ExactDecimal> exactAmount = ExactDecimal::fromDouble(amount);
    const std::optional<ExactDecimal> exactPercent = ExactDecimal::fromDouble(percent);
    if (!exactAmount || !exactPercent)
        return roundToCents(amount * percent / 100.0);
    // 10.1 × 15 is 101 × 15 = 1515 at scale 1, shifted to 1.515 and rounded to 152 cents. The
    // binary product can fall just below 1.515 and round to 1.51.
    const ExactDecimal result = (*exactAmount * *exactPercent).shiftedRight(2);
    return static_cast<double>(result.roundedCents()) / 100.0;
}

double exactSumOf(const QList<double> &amounts)
{
    ExactDecimal sum = ExactDecimal::fromInteger(0);
    for (const double amount : amounts) {
        // Amounts fromDouble refuses, such as NaN or magnitudes of 1e15 and more, are skipped and
        // so add nothing.
        if (const std::optional<ExactDecimal> exact = ExactDecimal::fromDouble(amount))
            sum = sum + *exact;
    }
    return sum.toDouble();
}
