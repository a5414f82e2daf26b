/*
 * Tests the money field, whose digits enter from the right as cents, and whose text uses '.'
 * between thousands and ',' before the cents. Typing, pasting, deleting in the middle and clicking
 * are simulated on its QLineEdit; each case checks the shown text, the caret position and the
 * value given to the change callback. A validator's message replaces the hint below the field
 * until the value passes. Last comes a form with a filled, an empty and an invalid field, saved as
 * a picture.
 */
#include "shared/widgets/money_mask_input.h"

#include "shared/widgets/text_field.h"
#include "shared/widgets/ui_test_main.h"
#include "support/render.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QVBoxLayout>

class MoneyMaskInputTest : public QObject
{
    Q_OBJECT

private slots:
    void typedDigitsEnterFromTheRight();
    void pastedTextKeepsOnlyItsLastTwelveDigits_data();
    void pastedTextKeepsOnlyItsLastTwelveDigits();
    void typingInTheMiddleKeepsTheCaretAfterTheTypedDigit();
    void clickBeforeAZeroAmountTypesCents();
    void clearingTheFieldReportsNoValue();
    void initialValueAndValidatorMessage();
    void renderPictures();
};

void MoneyMaskInputTest::typedDigitsEnterFromTheRight()
{
    MoneyMaskInput input;
    QList<std::optional<double>> reported;
    input.setOnChanged([&reported](std::optional<double> value) { reported.append(value); });
    // Each digit shifts the earlier ones left: "1" gives 0,01, "12" gives 0,12, "123" gives 1,23,
    // and the caret stays at the end, position 4.
    QTest::keyClicks(input.lineEdit(), QStringLiteral("123"));
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("1,23"));
    QCOMPARE(input.lineEdit()->cursorPosition(), 4);
    // The callback runs once per keystroke, with each value in turn.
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
    // Text without digits leaves the field empty instead of showing zero.
    QTest::newRow("no digits") << "abc" << "";
}

void MoneyMaskInputTest::pastedTextKeepsOnlyItsLastTwelveDigits()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    MoneyMaskInput input;
    QApplication::clipboard()->setText(clipboard);
    // Where setting the clipboard has no effect, the paste can't be tested.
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
    // Digits 123456 become 1293456 with the 9 after the second digit, giving 12.934,56; a new
    // thousands separator moves the caret from 3 to 4.
    QTest::keyClick(input.lineEdit(), Qt::Key_9);
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("12.934,56"));
    QCOMPARE(input.lineEdit()->cursorPosition(), 4); // after "12.9"
    // Backspace removes the typed 9, and the caret returns to 3 as the separator drops out.
    QTest::keyClick(input.lineEdit(), Qt::Key_Backspace);
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("1.234,56"));
    QCOMPARE(input.lineEdit()->cursorPosition(), 3);
    input.lineEdit()->setCursorPosition(0);
    // Deleting the leading 1 leaves 23456, shown as 234,56 without a separator.
    QTest::keyClick(input.lineEdit(), Qt::Key_Delete);
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("234,56"));
    QCOMPARE(input.lineEdit()->cursorPosition(), 0);
}

void MoneyMaskInputTest::clickBeforeAZeroAmountTypesCents()
{
    MoneyMaskInput input;
    input.resize(240, 56);
    input.show();
    QVERIFY(QTest::qWaitForWindowExposed(&input));
    // With the amount at zero, a click before the text still lets typed digits fill in from the
    // right: 1990 becomes 19,90.
    input.setValue(0.0);
    QLineEdit *edit = input.lineEdit();
    // The text sits at the right: a click at the left edge lands before it.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    QTest::keyClicks(edit, QStringLiteral("1990"));
    QCOMPARE(input.value(), std::optional<double>(19.90));

    input.setValue(1234.56);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
    // For a nonzero amount, the click leaves the caret where it lands, at 0.
    QCOMPARE(edit->cursorPosition(), 0);
}

void MoneyMaskInputTest::clearingTheFieldReportsNoValue()
{
    MoneyMaskInput input;
    // Starting at 1.0 makes the later reset to nullopt visible.
    std::optional<double> last = 1.0;
    input.setOnChanged([&last](std::optional<double> value) { last = value; });
    QTest::keyClicks(input.lineEdit(), QStringLiteral("5"));
    QCOMPARE(last, std::optional<double>(0.05));
    // Backspace at the end only shifts digits out: the zeros of the mask remain.
    QTest::keyClick(input.lineEdit(), Qt::Key_Backspace);
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("0,00"));
    QCOMPARE(last, std::optional<double>(0.0));
    input.lineEdit()->selectAll();
    // Deleting the whole selection empties the field, which reports no value at all, unlike the
    // backspace above.
    QTest::keyClick(input.lineEdit(), Qt::Key_Delete);
    QCOMPARE(input.lineEdit()->text(), QString());
    QCOMPARE(last, std::nullopt);
    QCOMPARE(input.value(), std::nullopt);
}

void MoneyMaskInputTest::initialValueAndValidatorMessage()
{
    MoneyMaskInput input;
    input.setLabelText(QStringLiteral("Preço de venda"));
    input.setHintText(QStringLiteral("Preço ao cliente"));
    input.setValidator([](std::optional<double> value) -> std::optional<QString> {
        if (!value || *value <= 0)
            return QStringLiteral("Informe o preço");
        return std::nullopt;
    });
    QCOMPARE(input.field()->label(), QStringLiteral("Preço de venda"));
    // With no value yet, the validator receives nullopt and returns its message, so validate()
    // fails.
    QVERIFY(!input.validate());
    QCOMPARE(input.errorText(), QStringLiteral("Informe o preço"));
    // The message shows under the field in place of the hint, and the hint comes back.
    QVERIFY(input.field()->hasError());
    QCOMPARE(input.field()->supportingText(), QStringLiteral("Informe o preço"));
    input.setValue(0.5);
    QCOMPARE(input.lineEdit()->text(), QStringLiteral("0,50"));
    // 0.5 is above zero, so the validator returns nullopt and the error clears.
    QVERIFY(input.validate());
    QCOMPARE(input.errorText(), QString());
    QVERIFY(!input.field()->hasError());
    QCOMPARE(input.field()->supportingText(), QStringLiteral("Preço ao cliente"));
}

void MoneyMaskInputTest::renderPictures()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *filled = new MoneyMaskInput;
    filled->setLabelText(QStringLiteral("Preço de venda *"));
    filled->setHintText(QStringLiteral("Custo de aquisição"));
    filled->setValue(1234.5);
    auto *empty = new MoneyMaskInput;
    empty->setLabelText(QStringLiteral("Preço de custo"));
    auto *invalid = new MoneyMaskInput;
    invalid->setLabelText(QStringLiteral("Preço de venda *"));
    invalid->setValidator([](std::optional<double>) { return QStringLiteral("Valor inválido"); });
    // Validating before the form is shown makes the picture include the error state.
    invalid->validate();
    // Adding the fields to the layout parents them to the form, which deletes them when it goes
    // out of scope.
    for (MoneyMaskInput *input : {filled, empty, invalid})
        layout->addWidget(input);
    layout->addStretch(1);
    form.resize(420, 320);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(testsupport::saveRender(&form, QStringLiteral("money_field")));
}

VENDIMO_UI_TEST_MAIN(MoneyMaskInputTest)
#include "money_mask_input_test.moc"
