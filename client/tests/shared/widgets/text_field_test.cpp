/*
 * Exercises TextField through its public setters, its spied signals and the pixels it paints:
 * supporting text and outline colour, label floating and placeholder, the password toggle,
 * read-only typing, and switching between a one-line QLineEdit and a multi-line QPlainTextEdit
 * editor. Each `_data` function declares columns that its test fetches with QFETCH, in the same
 * order and with the same types. Tests that depend on focus show a window and wait until it is
 * active before calling setFocus, because focus only reaches widgets in an active window. The
 * outline colour is read from a grabbed image by the two helpers in the anonymous namespace.
 */
#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/ui_test_main.h"

#include "app/theme/app_colors.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// The left edge of the outline, halfway down the field (the label floats above the top edge).
QColor outlineColor(TextField &field)
{
    // grab() paints the widget at its current size without needing it shown, so callers resize the
    // field first or the sampled row may fall outside the image.
    const QImage image = field.grab().toImage();
    // The row is fixed at 36 pixels from the top, so this sample depends on the field's paddings
    // staying as they are; column 0 is the outline's left edge.
    const int y = 8 + 28;
    return image.pixelColor(0, y);
}

// Per-channel tolerance below 24 absorbs antialiasing and blending: (100,100,100) is near
// (120,90,110), but not near (124,100,100).
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24
           && qAbs(a.blue() - b.blue()) < 24;
}

} // namespace

// Qt Test runs each private slot as one test, and each `_data` slot feeds the slot of the same
// name without the suffix.
class TextFieldTest : public QObject
{
    Q_OBJECT

private slots:
    void errorReplacesHelperBelowTheField_data();
    void errorReplacesHelperBelowTheField();
    void labelFloatsWhenFocusedOrFilled_data();
    void labelFloatsWhenFocusedOrFilled();
    void passwordToggleRevealsAndHidesText();
    void readOnlyFieldRefusesTyping();
    void multiLineFieldKeepsTheTextAndItsBreaks();
    void multiLineFieldFitsItsLinesAndScrollsBeyond();
    void tabLeavesAMultiLineField();
};

// One row per case: helper and error given, the supporting text expected, whether the size hint
// must grow, the outline colour sampled, and the line count.
void TextFieldTest::errorReplacesHelperBelowTheField_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("grows");
    QTest::addColumn<QRgb>("outline");
    QTest::addColumn<int>("lines");
    QTest::newRow("nothing") << QString() << QString() << QString() << false << AppColors::outline
                             << 1;
    QTest::newRow("helper") << QStringLiteral("Como no recibo") << QString()
                            << QStringLiteral("Como no recibo") << true << AppColors::outline << 1;
    QTest::newRow("error") << QString() << QStringLiteral("Informe o nome.")
                           << QStringLiteral("Informe o nome.") << true << AppColors::error << 1;
    // Both texts set: the error wins the supporting line and the outline turns to the error
    // colour.
    QTest::newRow("error over helper") << QStringLiteral("Como no recibo")
                                       << QStringLiteral("Informe o nome.")
                                       << QStringLiteral("Informe o nome.") << true
                                       << AppColors::error << 1;
    // The same cases with a two-line editor, so the multi-line layout is held to the same rules.
    QTest::newRow("two lines") << QString() << QString() << QString() << false
                               << AppColors::outline << 2;
    QTest::newRow("two lines, error") << QStringLiteral("Como no recibo")
                                      << QStringLiteral("Informe o motivo.")
                                      << QStringLiteral("Informe o motivo.") << true
                                      << AppColors::error << 2;
}

void TextFieldTest::errorReplacesHelperBelowTheField()
{
    QFETCH(QString, helper);
    QFETCH(QString, error);
    QFETCH(QString, shown);
    QFETCH(bool, grows);
    QFETCH(QRgb, outline);
    QFETCH(int, lines);

    TextField field(QStringLiteral("Nome"));
    field.setLineCount(lines);
    // Measured after the line count but before any supporting text, so the comparison below
    // isolates the height the supporting line adds.
    const int bareHeight = field.sizeHint().height();
    field.setHelperText(helper);
    field.setErrorText(error);
    // Resized to the new hint so the grab used for the outline includes the supporting line.
    field.resize(300, field.sizeHint().height());

    QCOMPARE(field.supportingText(), shown);
    QCOMPARE(field.hasError(), !error.isEmpty());
    QCOMPARE(field.sizeHint().height() > bareHeight, grows);
    // On failure, the sampled colour's name is printed.
    QVERIFY2(near(outlineColor(field), QColor(outline)),
             qPrintable(outlineColor(field).name()));

    // Clearing the error brings the helper (or nothing) back, and the normal outline.
    field.setErrorText(QString());
    // With the error cleared, the helper comes back; in rows with no helper, the expected text is
    // empty.
    QCOMPARE(field.supportingText(), helper);
    QVERIFY(near(outlineColor(field), QColor(AppColors::outline)));
}

void TextFieldTest::labelFloatsWhenFocusedOrFilled_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<int>("lines");
    // Every case is added twice; the ", two lines" suffix keeps the row names unique.
    for (const int lines : {1, 2}) {
        const QByteArray suffix = lines == 1 ? QByteArray() : QByteArray(", two lines");
        QTest::newRow("empty" + suffix) << QStringLiteral("Nome") << QString() << false << false
                                        << lines;
        QTest::newRow("filled" + suffix) << QStringLiteral("Nome") << QStringLiteral("Ana") << false
                                         << true << lines;
        QTest::newRow("focused" + suffix) << QStringLiteral("Nome") << QString() << true << true
                                          << lines;
        // With no label, there is nothing to rest inside the field, so it counts as floating even
        // when empty and unfocused.
        QTest::newRow("no label" + suffix) << QString() << QString() << false << true << lines;
    }
}

void TextFieldTest::labelFloatsWhenFocusedOrFilled()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(bool, focused);
    QFETCH(bool, floating);
    QFETCH(int, lines);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // A second editor gives focus somewhere to be, so the field starts unfocused and only the
    // `focused` column decides.
    auto *other = new QLineEdit(&window);
    auto *field = new TextField(label, &window);
    field->setPlaceholderText(QStringLiteral("Ex.: Maria"));
    field->setLineCount(lines);
    layout->addWidget(other);
    layout->addWidget(field);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    // Text is set after focus has moved away, so "filled" floats because of its text alone.
    field->setText(text);
    if (focused)
        field->setFocus();

    QCOMPARE(field->isLabelFloating(), floating);
    // The placeholder would sit on the resting label, so it only shows once the label is up.
    const QString placeholder = field->lineEdit() ? field->lineEdit()->placeholderText()
                                                  : field->plainTextEdit()->placeholderText();
    // The placeholder shows only when focused or unlabelled: "filled" floats, but still expects an
    // empty placeholder.
    QCOMPARE(placeholder.isEmpty(), !(focused || label.isEmpty()));
}

void TextFieldTest::passwordToggleRevealsAndHidesText()
{
    TextField field(QStringLiteral("Senha"));
    field.setPasswordMode(true);
    field.setText(QStringLiteral("segredo"));
    field.resize(300, field.sizeHint().height());
    field.show();
    // Shown and exposed so that mouse clicks reach the toggle button.
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);

    // The password toggle is looked up as the field's IconButton child; turning password mode off
    // must remove it.
    auto *toggle = field.findChild<IconButton *>();
    QVERIFY(toggle);
    QCOMPARE(toggle->toolTip(), QStringLiteral("Mostrar senha"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(toggle->toolTip(), QStringLiteral("Ocultar senha"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
    // Toggling the echo mode leaves the text untouched.
    QCOMPARE(field.text(), QStringLiteral("segredo"));

    field.setPasswordMode(false);
    QVERIFY(!field.findChild<IconButton *>());
    QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Normal);
}

void TextFieldTest::readOnlyFieldRefusesTyping()
{
    TextField field(QStringLiteral("Código"));
    field.setText(QStringLiteral("PRD-1"));
    field.setReadOnly(true);
    field.show();
    QVERIFY(QTest::qWaitForWindowActive(&field));
    field.setFocus();
    // Keys go to the inner line edit directly; read-only makes it ignore them.
    QTest::keyClicks(field.lineEdit(), QStringLiteral("xyz"));
    QCOMPARE(field.text(), QStringLiteral("PRD-1"));

    field.setReadOnly(false);
    // The typed character lands after the text already there, giving "PRD-12".
    QTest::keyClicks(field.lineEdit(), QStringLiteral("2"));
    QCOMPARE(field.text(), QStringLiteral("PRD-12"));
}

void TextFieldTest::multiLineFieldKeepsTheTextAndItsBreaks()
{
    TextField field(QStringLiteral("Observação"));
    field.setText(QStringLiteral("antes"));
    // Text set before switching to two lines must carry into the new editor, and the line edit is
    // gone.
    field.setLineCount(2);
    QVERIFY(!field.lineEdit());
    QVERIFY(field.plainTextEdit());
    QCOMPARE(field.editor(), field.plainTextEdit());
    QCOMPARE(field.text(), QStringLiteral("antes"));
    field.show();
    QVERIFY(QTest::qWaitForWindowActive(&field));
    field.setFocus();

    // Spies attach after the initial text, so their counts start at zero.
    QSignalSpy changed(&field, &TextField::textChanged);
    QSignalSpy edited(&field, &TextField::textEdited);
    QSignalSpy returned(&field, &TextField::returnPressed);
    field.setText(QStringLiteral("linha 1\nlinha 2"));
    QCOMPARE(field.text(), QStringLiteral("linha 1\nlinha 2"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("linha 1\nlinha 2"));
    // A programmatic setText emits textChanged but never textEdited, and setting the same text
    // again emits nothing.
    QCOMPARE(edited.count(), 0);
    field.setText(QStringLiteral("linha 1\nlinha 2"));
    QCOMPARE(changed.count(), 1);

    // Enter means done as in a one-line field; only Shift+Enter breaks the line.
    field.setText(QString());
    // Clears the signals that emptying the text emitted; `edited` is still zero, since setText
    // never adds to it.
    changed.clear();
    QTest::keyClicks(field.editor(), QStringLiteral("ab"));
    QTest::keyClick(field.editor(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field.editor(), QStringLiteral("c"));
    QTest::keyClick(field.editor(), Qt::Key_Return);
    QCOMPARE(field.text(), QStringLiteral("ab\nc"));
    QCOMPARE(returned.count(), 1);
    // Four edits: 'a', 'b', the Shift+Return break and 'c'; the plain Return only emits
    // returnPressed.
    QCOMPARE(edited.count(), 4);
    QCOMPARE(changed.last().at(0).toString(), QStringLiteral("ab\nc"));

    // Back to one line, the text stays and the line edit takes the typing again.
    field.setLineCount(1);
    QVERIFY(field.lineEdit());
    QVERIFY(!field.plainTextEdit());
    QCOMPARE(field.lineEdit()->text(), QStringLiteral("ab\nc"));
    QVERIFY(field.lineEdit()->hasFocus());
}

void TextFieldTest::multiLineFieldFitsItsLinesAndScrollsBeyond()
{
    TextField one(QStringLiteral("Observação"));
    TextField two(QStringLiteral("Observação"));
    two.setLineCount(2);
    two.resize(300, two.sizeHint().height());
    two.show();
    QVERIFY(QTest::qWaitForWindowExposed(&two));

    // The two-line hint must exceed the one-line hint by one line spacing within a pixel: with
    // spacing 17, a difference of 16 to 18 passes.
    const qreal lineHeight = QFontMetricsF(two.editor()->font()).lineSpacing();
    QVERIFY(qAbs(two.sizeHint().height() - one.sizeHint().height() - lineHeight) <= 1.0);
    QVERIFY(two.outlineGeometry().contains(two.editor()->geometry()));
    // The first line sits where the one-line field's text sits: same padding above it.
    one.resize(300, one.sizeHint().height());
    // The one-line text's top is estimated as the line edit's vertical centre minus half a line.
    const int oneTextTop = one.lineEdit()->geometry().center().y() - qRound(lineHeight / 2);
    QVERIFY(qAbs(two.editor()->geometry().top() - oneTextTop) <= 1);

    // Two lines show; a long text wraps at words and the view follows the cursor down.
    QPlainTextEdit *edit = two.plainTextEdit();
    two.setText(QStringLiteral("uma observação longa que não cabe numa linha só e continua "
                               "por várias linhas até passar do que o campo mostra"));
    // Moving the cursor to the end makes the view scroll; QTRY_VERIFY polls because the scroll may
    // only land once layout runs.
    edit->moveCursor(QTextCursor::End);
    QTRY_VERIFY(edit->verticalScrollBar()->value() > 0);
    // A horizontal maximum of zero means the text wraps instead of scrolling sideways.
    QCOMPARE(edit->horizontalScrollBar()->maximum(), 0);
}

void TextFieldTest::tabLeavesAMultiLineField()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Added before the line edit, so Tab's focus order goes from the field to `next`.
    auto *field = new TextField(QStringLiteral("Justificativa"), &window);
    field->setLineCount(2);
    auto *next = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(next);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QVERIFY(field->editor()->hasFocus());

    QTest::keyClicks(field->editor(), QStringLiteral("quebra"));
    // Tab moves focus on instead of inserting a tab character, so the text stays "quebra".
    QTest::keyClick(field->editor(), Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QCOMPARE(field->text(), QStringLiteral("quebra"));
}

// The macro supplies main(): the offscreen platform unless one is set, and the light theme.
VENDIMO_UI_TEST_MAIN(TextFieldTest)
#include "text_field_test.moc"
