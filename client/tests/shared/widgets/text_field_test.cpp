#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/ui_test_main.h"

#include "app/theme/app_colors.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The left edge of the outline, halfway down the field (the label floats above the top edge).
QColor outlineColor(TextField &field)
{
    const QImage image = field.grab().toImage();
    const int y = 8 + 28;
    return image.pixelColor(0, y);
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24
           && qAbs(a.blue() - b.blue()) < 24;
}

} // namespace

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
};

void TextFieldTest::errorReplacesHelperBelowTheField_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("grows");
    QTest::addColumn<QRgb>("outline");
    QTest::newRow("nothing") << QString() << QString() << QString() << false << AppColors::outline;
    QTest::newRow("helper") << QStringLiteral("Como no recibo") << QString()
                            << QStringLiteral("Como no recibo") << true << AppColors::outline;
    QTest::newRow("error") << QString() << QStringLiteral("Informe o nome.")
                           << QStringLiteral("Informe o nome.") << true << AppColors::error;
    QTest::newRow("error over helper") << QStringLiteral("Como no recibo")
                                       << QStringLiteral("Informe o nome.")
                                       << QStringLiteral("Informe o nome.") << true
                                       << AppColors::error;
}

void TextFieldTest::errorReplacesHelperBelowTheField()
{
    QFETCH(QString, helper);
    QFETCH(QString, error);
    QFETCH(QString, shown);
    QFETCH(bool, grows);
    QFETCH(QRgb, outline);

    TextField field(QStringLiteral("Nome"));
    const int bareHeight = field.sizeHint().height();
    field.setHelperText(helper);
    field.setErrorText(error);
    field.resize(300, field.sizeHint().height());

    QCOMPARE(field.supportingText(), shown);
    QCOMPARE(field.hasError(), !error.isEmpty());
    QCOMPARE(field.sizeHint().height() > bareHeight, grows);
    QVERIFY2(near(outlineColor(field), QColor(outline)),
             qPrintable(outlineColor(field).name()));

    // Clearing the error brings the helper (or nothing) back, and the normal outline.
    field.setErrorText(QString());
    QCOMPARE(field.supportingText(), helper);
    QVERIFY(near(outlineColor(field), QColor(AppColors::outline)));
}

void TextFieldTest::labelFloatsWhenFocusedOrFilled_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("floating");
    QTest::newRow("empty") << QStringLiteral("Nome") << QString() << false << false;
    QTest::newRow("filled") << QStringLiteral("Nome") << QStringLiteral("Ana") << false << true;
    QTest::newRow("focused") << QStringLiteral("Nome") << QString() << true << true;
    QTest::newRow("no label") << QString() << QString() << false << true;
}

void TextFieldTest::labelFloatsWhenFocusedOrFilled()
{
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(bool, focused);
    QFETCH(bool, floating);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    auto *field = new TextField(label, &window);
    field->setPlaceholderText(QStringLiteral("Ex.: Maria"));
    layout->addWidget(other);
    layout->addWidget(field);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    field->setText(text);
    if (focused)
        field->setFocus();

    QCOMPARE(field->isLabelFloating(), floating);
    // The placeholder would sit on the resting label, so it only shows once the label is up.
    QCOMPARE(field->lineEdit()->placeholderText().isEmpty(), !(focused || label.isEmpty()));
}

void TextFieldTest::passwordToggleRevealsAndHidesText()
{
    TextField field(QStringLiteral("Senha"));
    field.setPasswordMode(true);
    field.setText(QStringLiteral("segredo"));
    field.resize(300, field.sizeHint().height());
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);

    auto *toggle = field.findChild<IconButton *>();
    QVERIFY(toggle);
    QCOMPARE(toggle->toolTip(), QStringLiteral("Mostrar senha"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Normal);
    QCOMPARE(toggle->toolTip(), QStringLiteral("Ocultar senha"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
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
    QTest::keyClicks(field.lineEdit(), QStringLiteral("xyz"));
    QCOMPARE(field.text(), QStringLiteral("PRD-1"));

    field.setReadOnly(false);
    QTest::keyClicks(field.lineEdit(), QStringLiteral("2"));
    QCOMPARE(field.text(), QStringLiteral("PRD-12"));
}

VENDIMO_UI_TEST_MAIN(TextFieldTest)
#include "text_field_test.moc"
