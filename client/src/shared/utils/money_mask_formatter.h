#pragma once

#include <QString>

// The money mask applied on every edit of a money field: digits enter from the right
// ("1", "12", "123" show 0,01, 0,12, 1,23) and the caret stays after the same digit.
class MoneyMaskFormatter
{
public:
    struct Result
    {
        QString text;
        int caret = 0;
    };

    explicit MoneyMaskFormatter(int maxDigits = 12);

    // editedText is the field's text after the user's edit, caret the cursor position in it
    // (negative when there is no valid selection).
    Result formatEditUpdate(const QString &editedText, int caret) const;

    int maxDigits() const { return m_maxDigits; }

private:
    int m_maxDigits;
};
