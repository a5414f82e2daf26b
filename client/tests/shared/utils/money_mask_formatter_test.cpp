/*
 * Covers how MoneyMaskFormatter reformats a money field after each edit. The digits are taken from
 * the whole edited text and the newest twelve are kept. They are then shown as cents, with dot
 * groups and a comma before the last two. formatEditUpdate takes the edited text and a caret, and
 * returns a Result holding the new text and caret position, both checked in the second slot.
 */
#include "shared/utils/money_mask_formatter.h"

#include "support/test_main.h"

#include <QCoreApplication>

class MoneyMaskFormatterTest : public QObject
{
    Q_OBJECT

private slots:
    void digitsEnterFromTheRight_data();
    void digitsEnterFromTheRight();
    void caretFollowsTheDigitBeforeIt_data();
    void caretFollowsTheDigitBeforeIt();
};

void MoneyMaskFormatterTest::digitsEnterFromTheRight_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<QString>("expected");
    // One digit becomes one cent, and each further digit shifts the earlier ones left.
    QTest::newRow("first digit") << "1" << "0,01";
    QTest::newRow("second digit") << "0,012" << "0,12";
    QTest::newRow("third digit") << "0,123" << "1,23";
    QTest::newRow("grows a group") << "1.234,567" << "12.345,67";
    // Non-digit characters such as the currency prefix are discarded.
    QTest::newRow("pasted currency text") << "R$ 12,34" << "12,34";
    QTest::newRow("pasted fifteen digits keep the last twelve")
        << "123456789012345" << "4.567.890.123,45";
    QTest::newRow("thirteenth digit drops the first") << "9.999.999.999,991" << "9.999.999.999,91";
    // With no digits left the field becomes empty instead of showing 0,00.
    QTest::newRow("all digits deleted") << "," << "";
    QTest::newRow("empty") << "" << "";
    // Zeros in front of the significant digits are dropped, leaving one integer zero.
    QTest::newRow("leading zeros collapse") << "0,001" << "0,01";
}

void MoneyMaskFormatterTest::digitsEnterFromTheRight()
{
    QFETCH(QString, edited);
    QFETCH(QString, expected);
    const MoneyMaskFormatter formatter;
    // The caret is placed at the end of the text, as if the edit had just been typed.
    QCOMPARE(formatter.formatEditUpdate(edited, static_cast<int>(edited.size())).text, expected);
}

void MoneyMaskFormatterTest::caretFollowsTheDigitBeforeIt_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("expectedCaret");
    QTest::newRow("at end goes to end") << "1,234" << 5 << "12,34" << 5;
    // Carets past the end, or negative, are clamped to the end of the new text.
    QTest::newRow("beyond end goes to end") << "1,234" << 9 << "12,34" << 5;
    QTest::newRow("invalid selection goes to end") << "1,234" << -1 << "12,34" << 5;
    // The caret sits inside "R$", before any digit, so it goes to position 0 of the new text.
    QTest::newRow("no digit before caret goes to start") << "R$ 1,23" << 2 << "1,23" << 0;
    // "1.234,56" with 9 typed after the "2": digits 1,2,9 precede the caret.
    QTest::newRow("typed in the middle") << "1.2934,56" << 4 << "12.934,56" << 4;
    // Deleting the "3" of "1.234,56" (caret after "2"): digits 1,2 precede it.
    QTest::newRow("deleted in the middle") << "1.24,56" << 3 << "124,56" << 2;
    // Two digits precede the caret, and in 1.234,56 the position after the second digit is 3, past
    // the dot.
    QTest::newRow("caret on separator after first digit") << "12.345,6" << 2 << "1.234,56" << 3;
    // The first digit is dropped; the twelve counted before the caret are all still shown.
    QTest::newRow("caret before the last of thirteen digits")
        << "1234567890123" << 12 << "2.345.678.901,23" << 16;
}

void MoneyMaskFormatterTest::caretFollowsTheDigitBeforeIt()
{
    QFETCH(QString, edited);
    QFETCH(int, caret);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedCaret);
    const MoneyMaskFormatter::Result result = MoneyMaskFormatter().formatEditUpdate(edited, caret);
    QCOMPARE(result.text, expectedText);
    QCOMPARE(result.caret, expectedCaret);
}

VENDIMO_TEST_MAIN(MoneyMaskFormatterTest, QCoreApplication)
#include "money_mask_formatter_test.moc"
