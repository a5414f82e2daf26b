#include "shared/widgets/money_mask_input.h"

#include "support/test_main.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

class MoneyMaskInputTest : public QObject
{
    Q_OBJECT

private slots:
    void typedDigitsEnterFromTheRight();
    void pastedTextKeepsOnlyItsLastTwelveDigits_data();
    void pastedTextKeepsOnlyItsLastTwelveDigits();
    void typingInTheMiddleKeepsTheCaretAfterTheTypedDigit();
    void clearingTheFieldReportsNoValue();
    void initialValueAndValidatorMessage();
};

void MoneyMaskInputTest::typedDigitsEnterFromTheRight()
{
    MoneyMaskInput input;
    QList<std::optional<double>> reported;
    input.setOnChanged([&reported](std::optional<double> value) { reported.append(value); });
    QTest::keyClicks(input.lineEdit(), QStringLiteral("123"));
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("1,23"));
    QCOMPARE(input.lineEdit()->cursorPosition(), 4);
    QCOMPARE(reported, (QList<std::optional<double>>{0.01, 0.12, 1.23}));
    QTest::keyClicks(input.lineEdit(), QStringLiteral("4567"));
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("12.345,67"));
    QCOMPARE(input.value(), std::optional<double>(12345.67));
}

void MoneyMaskInputTest::pastedTextKeepsOnlyItsLastTwelveDigits_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    QTest::newRow("currency text") << "R$ 12,34" << "12,34";
    QTest::newRow("fifteen digits") << "123456789012345" << "4.567.890.123,45";
    QTest::newRow("no digits") << "abc" << "";
}

void MoneyMaskInputTest::pastedTextKeepsOnlyItsLastTwelveDigits()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    MoneyMaskInput input;
    QApplication::clipboard()->setText(clipboard);
    if (QApplication::clipboard()->text() != clipboard)
        QSKIP("this platform has no clipboard");
    input.lineEdit()->setFocus();
    input.lineEdit()->paste();
    QCOMPARE(input.lineEdit()->text(), expected);
    QCOMPARE(input.lineEdit()->cursorPosition(), static_cast<int>(expected.size()));
}

void MoneyMaskInputTest::typingInTheMiddleKeepsTheCaretAfterTheTypedDigit()
{
    MoneyMaskInput input;
    input.setValue(1234.56);
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("1.234,56"));
    input.lineEdit()->setCursorPosition(3); // after "1.2"
    QTest::keyClick(input.lineEdit(), Qt::Key_9);
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("12.934,56"));
    QCOMPARE(input.lineEdit()->cursorPosition(), 4); // after "12.9"
    QTest::keyClick(input.lineEdit(), Qt::Key_Backspace);
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("1.234,56"));
    QCOMPARE(input.lineEdit()->cursorPosition(), 3);
    input.lineEdit()->setCursorPosition(0);
    QTest::keyClick(input.lineEdit(), Qt::Key_Delete);
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("234,56"));
    QCOMPARE(input.lineEdit()->cursorPosition(), 0);
}

void MoneyMaskInputTest::clearingTheFieldReportsNoValue()
{
    MoneyMaskInput input;
    std::optional<double> last = 1.0;
    input.setOnChanged([&last](std::optional<double> value) { last = value; });
    QTest::keyClicks(input.lineEdit(), QStringLiteral("5"));
    QCOMPARE(last, std::optional<double>(0.05));
    // Backspace at the end only shifts digits out: the zeros of the mask remain.
    QTest::keyClick(input.lineEdit(), Qt::Key_Backspace);
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("0,00"));
    QCOMPARE(last, std::optional<double>(0.0));
    input.lineEdit()->selectAll();
    QTest::keyClick(input.lineEdit(), Qt::Key_Delete);
    QCOMPARE(input.lineEdit()->text(), QString());
    QCOMPARE(last, std::nullopt);
    QCOMPARE(input.value(), std::nullopt);
}

void MoneyMaskInputTest::initialValueAndValidatorMessage()
{
    MoneyMaskInput input;
    input.setLabelText(QStringLiteral("Preço de venda"));
    input.setValidator([](std::optional<double> value) -> std::optional<QString> {
        if (!value || *value <= 0)
            return QStringLiteral("Informe o preço");
        return std::nullopt;
    });
    QVERIFY(!input.validate());
    QCOMPARE(input.errorText(), QStringLiteral("Informe o preço"));
    input.setValue(0.5);
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("0,50"));
    QVERIFY(input.validate());
    QCOMPARE(input.errorText(), QString());
}

VENDIMO_TEST_MAIN(MoneyMaskInputTest, QApplication)
#include "money_mask_input_test.moc"
