/*
 * Checks that AppLocale::install puts Brazilian Portuguese both into the program's own date picker
 * and into Qt's built-in widgets. It checks the month caption, day names, standard button texts
 * and number formatting. Each check reads text from a real widget or from the default locale after
 * installation.
 */
#include "app/app_locale.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/material_calendar.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/ui_test_main.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>

namespace {

// Finds the calendar's internal month button by its Qt object name. If the button is missing it
// returns an empty string, so the comparison fails instead of crashing.
QString monthButtonText(const QCalendarWidget &calendar)
{
    const auto *button
        = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    return button ? button->text() : QString();
}

} // namespace

// Brazilian Portuguese in what the program draws and in what Qt draws by itself.
class AppLocaleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void datePickersShowPortugueseMonthNames_data();
    void datePickersShowPortugueseMonthNames();
    void qtTextsArePortuguese_data();
    void qtTextsArePortuguese();
};

void AppLocaleTest::initTestCase()
{
    // Both calls must return true.
    QVERIFY(AppLocale::install(*qApp));
    // A second call keeps the one translator.
    QVERIFY(AppLocale::install(*qApp));
}

void AppLocaleTest::datePickersShowPortugueseMonthNames_data()
{
    QTest::addColumn<bool>("kit");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("month");
    // Kit rows open DatePickerDialog. The Qt row uses a bare QCalendarWidget to show that Qt's own
    // calendar follows the locale too.
    QTest::newRow("kit picker, March") << true << QDate(2025, 3, 12) << QStringLiteral("março");
    QTest::newRow("kit picker, February")
        << true << QDate(2025, 2, 1) << QStringLiteral("fevereiro");
    QTest::newRow("Qt calendar, December")
        << false << QDate(2024, 12, 25) << QStringLiteral("dezembro");
}

void AppLocaleTest::datePickersShowPortugueseMonthNames()
{
    QFETCH(bool, kit);
    QFETCH(QDate, date);
    QFETCH(QString, month);

    QWidget window;
    window.resize(720, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (kit) {
        auto *dialog = new DatePickerDialog(&window, date);
        dialog->open();
        QCOMPARE(monthButtonText(*dialog->calendar()), month);
        dialog->done();
    } else {
        QCalendarWidget calendar(&window);
        calendar.setSelectedDate(date);
        calendar.show();
        QCOMPARE(monthButtonText(calendar), month);
        // In QLocale numbering, day 1 is Monday.
        QCOMPARE(calendar.locale().dayName(1, QLocale::LongFormat),
                 QStringLiteral("segunda-feira"));
    }
}

void AppLocaleTest::qtTextsArePortuguese_data()
{
    QTest::addColumn<QDialogButtonBox::StandardButton>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("cancel") << QDialogButtonBox::Cancel << QStringLiteral("Cancelar");
    QTest::newRow("save") << QDialogButtonBox::Save << QStringLiteral("Salvar");
    // The expected text keeps the ampersand, because it is the button's mnemonic marker.
    QTest::newRow("yes") << QDialogButtonBox::Yes << QStringLiteral("&Sim");
}

void AppLocaleTest::qtTextsArePortuguese()
{
    QFETCH(QDialogButtonBox::StandardButton, button);
    QFETCH(QString, text);

    QDialogButtonBox box(button);
    QCOMPARE(box.button(button)->text(), text);
    // The default QLocale must also follow: 1234.5 is written with a dot grouping the thousands
    // and a comma before the decimals.
    QCOMPARE(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
}

VENDIMO_UI_TEST_MAIN(AppLocaleTest)
#include "app_locale_test.moc"
