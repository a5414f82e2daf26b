/*
 * Validates and formats CPF and CNPJ numbers on their digits alone. Every function first strips
 * all but ASCII digits through sanitizeDocument, so masked and bare input behave alike. A number
 * passes when it has the right length, is not one repeated digit, and its last two digits match
 * the check digits computed from the digits before them.
 */
#include "shared/utils/documents.h"

#include <span>

namespace {

bool allSame(const QString &digits)
{
    for (const QChar c : digits) {
        if (c != digits.front())
            return false;
    }
    return true;
}

int digitAt(const QString &digits, qsizetype index)
{
    return digits.at(index).unicode() - '0';
}

int weightedSum(const QString &digits, std::span<const int> weights)
{
    int sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i)
        sum += digitAt(digits, static_cast<qsizetype>(i)) * weights[i];
    return sum;
}

int cpfCheckDigit(const QString &digits, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += digitAt(digits, i) * (count + 1 - i);
    // Weights run from count+1 down to 2. (sum × 10) mod 11 equals 11 − (sum mod 11), or 0 when
    // the sum is a multiple of 11: a sum of 130 gives 2 either way. A result of 10 means remainder
    // 1 and becomes 0.
    const int r = (sum * 10) % 11;
    return r == 10 ? 0 : r;
}

int cnpjCheckDigit(int sum)
{
    const int r = sum % 11;
    // Remainders 0 and 1 give check digit 0, others 11 − r: a weighted sum of 200 leaves 2 and
    // gives 9.
    return r < 2 ? 0 : 11 - r;
}

} // namespace

QString sanitizeDocument(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

bool isCpf(const QString &text)
{
    const QString digits = sanitizeDocument(text);
    if (digits.size() != 11 || allSame(digits))
        return false;
    // The second check covers the first check digit as well, with weights 11 down to 2, so both
    // must hold.
    return cpfCheckDigit(digits, 9) == digitAt(digits, 9)
           && cpfCheckDigit(digits, 10) == digitAt(digits, 10);
}

bool isCnpj(const QString &text)
{
    static constexpr int kFirstWeights[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int kSecondWeights[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    const QString digits = sanitizeDocument(text);
    if (digits.size() != 14 || allSame(digits))
        return false;
    return cnpjCheckDigit(weightedSum(digits, kFirstWeights)) == digitAt(digits, 12)
           && cnpjCheckDigit(weightedSum(digits, kSecondWeights)) == digitAt(digits, 13);
}

std::optional<QString> validateSupplierDocument(const std::optional<QString> &text)
{
    const QString digits = text ? sanitizeDocument(*text) : QString();
    // An absent or digitless document counts as none given and is accepted. isCpf and isCnpj
    // sanitize again, which leaves the digits unchanged.
    if (digits.isEmpty() || isCpf(digits) || isCnpj(digits))
        return std::nullopt;
    return QStringLiteral("CPF/CNPJ inválido");
}

QString formatDocument(const QString &text)
{
    const QString digits = sanitizeDocument(text);
    if (digits.size() == 11) {
        return QStringLiteral("%1.%2.%3-%4")
            .arg(digits.mid(0, 3), digits.mid(3, 3), digits.mid(6, 3), digits.mid(9, 2));
    }
    if (digits.size() == 14) {
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4),
                 digits.mid(12, 2));
    }
    // Any other count, such as a half-typed number, comes back as bare digits without a mask.
    return digits;
}
