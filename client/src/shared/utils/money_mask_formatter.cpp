/*
 * Rebuilds a money field's text from the digits of the edited text, masked as cents. It then moves
 * the caret so it sits after the same count of digits it followed before the edit.
 */
#include "shared/utils/money_mask_formatter.h"

#include "shared/utils/formats.h"

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

MoneyMaskFormatter::MoneyMaskFormatter(int maxDigits)
    : m_maxDigits(maxDigits)
{}

MoneyMaskFormatter::Result MoneyMaskFormatter::formatEditUpdate(const QString &editedText,
                                                                int caret) const
{
    QString digits;
    for (const QChar c : editedText) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    if (digits.isEmpty())
        return {};
    // Extra digits drop from the left and the rightmost ones stay, so the value never exceeds
    // m_maxDigits digits.
    if (digits.size() > m_maxDigits)
        digits = digits.right(m_maxDigits);

    Result result;
    result.text = maskCents(digits.toLongLong());
    const int end = static_cast<int>(result.text.size());

    // A negative caret, or one at or past the end of the edited text, goes to the end of the
    // masked text.
    if (caret < 0 || caret >= editedText.size()) {
        result.caret = end;
        return result;
    }
    int digitsBefore = 0;
    for (int i = 0; i < caret; ++i) {
        if (isAsciiDigit(editedText.at(i)))
            ++digitsBefore;
    }
    if (digitsBefore == 0) {
        result.caret = 0;
        return result;
    }
    result.caret = end;
    int seen = 0;
    // The caret lands right after the digitsBefore-th digit of the masked text; if there are fewer
    // digits than that, it stays at the end.
    for (int i = 0; i < end; ++i) {
        if (isAsciiDigit(result.text.at(i)) && ++seen == digitsBefore) {
            result.caret = i + 1;
            break;
        }
    }
    return result;
}
