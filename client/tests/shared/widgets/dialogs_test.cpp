/*
 * Drives the modal widgets through real clicks and keys on a fresh host window for each test. Each
 * dialog opens as a ModalOverlay on that window and is found with ModalOverlay::topmost. Its
 * answer comes back through a QCoro task or an AsyncResult. Task results are polled with
 * QTRY_VERIFY, which processes events while waiting, before QCoro::waitFor reads them. AsyncResult
 * values are checked right after the action. Dismissed dialogs answer false or an empty optional,
 * and dialogs that reject input stay on top.
 */
#include "shared/widgets/alert_dialog.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/date_range_picker_dialog.h"
#include "shared/widgets/justification_dialog.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_calendar.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/time_picker_dialog.h"
#include "shared/widgets/ui_test_main.h"

#include <QLineEdit>
#include <QTimeEdit>

#include <memory>
#include <optional>

// Registers std::optional<QString> with the meta-type system, so it can be a QTest column and be
// read with QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Returns the first MaterialButton under the dialog whose text matches exactly, or nullptr.
// Callers use the result without checking it, so a changed button label breaks the test at that
// call.
MaterialButton *buttonNamed(const QWidget *dialog, const QString &text)
{
    for (MaterialButton *button : dialog->findChildren<MaterialButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void confirmAnswersTrueOnlyForItsButton_data();
    void confirmAnswersTrueOnlyForItsButton();
    void bottomSheetFinishesWithTheContentsValue();
    void justificationNeedsAReason_data();
    void justificationNeedsAReason();
    void datePickerReturnsTheChosenDay();
    void datePickerValidatesTypedDates_data();
    void datePickerValidatesTypedDates();
    void rangePickerOrdersItsClicks_data();
    void rangePickerOrdersItsClicks();
    void timePickerReturnsTheEditedTime();

private:
    std::unique_ptr<QWidget> m_window;
};

void DialogsTest::init()
{
    // Each test gets a new visible 800×700 window. Waiting until it is exposed gives the overlays
    // real geometry and lets input events reach them.
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 700);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void DialogsTest::cleanup()
{
    // Dropping the window here means the next test starts without anything the previous one
    // opened.
    m_window.reset();
}

void DialogsTest::confirmAnswersTrueOnlyForItsButton_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("answer");
    QTest::newRow("confirm button") << QStringLiteral("Excluir") << true;
    QTest::newRow("cancel button") << QStringLiteral("Cancelar") << false;
    // Escape, a click on the scrim and destroying the host window all count as not confirming.
    QTest::newRow("escape") << QStringLiteral("esc") << false;
    QTest::newRow("scrim click") << QStringLiteral("scrim") << false;
    QTest::newRow("window closed") << QStringLiteral("destroyed") << false;
}

void DialogsTest::confirmAnswersTrueOnlyForItsButton()
{
    QFETCH(QString, how);
    QFETCH(bool, answer);

    // The last argument marks the confirm button as destructive, which the check just below
    // expects.
    QCoro::Task<bool> result = AlertDialog::confirm(m_window.get(), QStringLiteral("Excluir?"),
                                                    QStringLiteral("Não pode ser desfeito."),
                                                    QStringLiteral("Excluir"), true);
    ModalOverlay *dialog = ModalOverlay::topmost(m_window.get());
    QVERIFY(dialog);
    QVERIFY(buttonNamed(dialog, QStringLiteral("Excluir"))->isDestructive());

    // Point (5, 5) is near the overlay's top-left corner, away from the buttons. Resetting
    // m_window destroys the host while the task is still waiting, and the task must still finish
    // with false.
    if (how == QLatin1String("esc"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (how == QLatin1String("scrim"))
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    else if (how == QLatin1String("destroyed"))
        m_window.reset();
    else
        QTest::mouseClick(buttonNamed(dialog, how), Qt::LeftButton);

    QTRY_VERIFY(result.isReady());
    QCOMPARE(QCoro::waitFor(result), answer);
}

void DialogsTest::bottomSheetFinishesWithTheContentsValue()
{
    auto *content = new MaterialButton(QStringLiteral("Escolher"));
    // The sheet takes 0.75 of the window height: 700 × 0.75 = 525 px.
    AsyncResult result = BottomSheet::showModal(m_window.get(), content, 0.75);
    connect(content, &MaterialButton::clicked, content,
            [content] { ModalOverlay::of(content)->done(QStringLiteral("item 3")); });
    ModalOverlay *sheet = ModalOverlay::topmost(m_window.get());
    QVERIFY(sheet);
    QCOMPARE(sheet->panel()->height(), qRound(m_window->height() * 0.75));
    // QRect::bottom is y + height − 1, so a panel flush with the window's bottom edge ends at 699.
    QCOMPARE(sheet->panel()->geometry().bottom(), m_window->height() - 1);

    QTest::mouseClick(content, Qt::LeftButton);

    // The AsyncResult is already finished when the click returns, with no event loop wait in
    // between.
    QVERIFY(result.isFinished());
    QCOMPARE(result.value(), QVariant(QStringLiteral("item 3")));
    // Finishing with a value also removes the overlay from the window.
    QVERIFY(!ModalOverlay::topmost(m_window.get()));
}

void DialogsTest::justificationNeedsAReason_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::newRow("blank") << QString() << QStringLiteral("Estornar") << false
                           << std::optional<QString>();
    // A reason made only of spaces counts as blank, so neither the button nor Enter closes the
    // dialog.
    QTest::newRow("only spaces") << QStringLiteral("   ") << QStringLiteral("Estornar") << false
                                 << std::optional<QString>();
    QTest::newRow("only spaces, Enter") << QStringLiteral("  ") << QStringLiteral("enter")
                                        << false << std::optional<QString>();
    // Spaces around the reason are trimmed from the answer.
    QTest::newRow("written") << QStringLiteral("  nota em dobro ") << QStringLiteral("Estornar")
                             << true << std::optional<QString>(QStringLiteral("nota em dobro"));
    QTest::newRow("written, Enter") << QStringLiteral("errado") << QStringLiteral("enter") << true
                                    << std::optional<QString>(QStringLiteral("errado"));
    // Voltar closes the dialog without a reason, so the answer is an empty optional even with text
    // typed.
    QTest::newRow("back") << QStringLiteral("errado") << QStringLiteral("Voltar") << true
                          << std::optional<QString>();
    // Shift+Enter breaks the line instead of confirming; Enter then confirms both lines.
    QTest::newRow("two lines") << QStringLiteral("nota") << QStringLiteral("shift-enter") << true
                               << std::optional<QString>(QStringLiteral("nota\nem dobro"));
}

void DialogsTest::justificationNeedsAReason()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(bool, closes);
    QFETCH(std::optional<QString>, answer);

    QCoro::Task<std::optional<QString>> result = JustificationDialog::ask(
        m_window.get(), QStringLiteral("Estornar saída"), QStringLiteral("A saída será estornada."),
        QStringLiteral("Estornar"));
    auto *dialog = qobject_cast<JustificationDialog *>(ModalOverlay::topmost(m_window.get()));
    QVERIFY(dialog);
    // The field label marks the reason as required.
    QCOMPARE(dialog->reasonField()->label(), QStringLiteral("Motivo (obrigatório)"));
    QWidget *editor = dialog->reasonField()->editor();
    QTest::keyClicks(editor, typed);
    if (how == QLatin1String("shift-enter")) {
        QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
        // Shift+Enter must not have finished the dialog.
        QVERIFY(!result.isReady());
        QTest::keyClicks(editor, QStringLiteral("em dobro"));
        QTest::keyClick(editor, Qt::Key_Return);
    } else if (how == QLatin1String("enter")) {
        QTest::keyClick(editor, Qt::Key_Return);
    } else {
        QTest::mouseClick(buttonNamed(dialog, how), Qt::LeftButton);
    }

    if (!closes) {
        // A short wait gives a wrongly finished task time to become ready before checking that it
        // is not.
        QTest::qWait(50);
        QVERIFY(!result.isReady());
        // The rejected dialog must still be the topmost overlay.
        QCOMPARE(ModalOverlay::topmost(m_window.get()), dialog);
        return;
    }
    QTRY_VERIFY(result.isReady());
    QCOMPARE(QCoro::waitFor(result), answer);
}

void DialogsTest::datePickerReturnsTheChosenDay()
{
    QCoro::Task<std::optional<QDate>> picked =
        DatePickerDialog::pick(m_window.get(), QDate(2025, 3, 12), QDate(2025, 1, 1));
    auto *dialog = qobject_cast<DatePickerDialog *>(ModalOverlay::topmost(m_window.get()));
    QVERIFY(dialog);
    // The calendar uses the pt_BR locale, and weeks start on Sunday.
    QCOMPARE(dialog->calendar()->locale().name(), QStringLiteral("pt_BR"));
    QCOMPARE(dialog->calendar()->firstDayOfWeek(), Qt::Sunday);

    dialog->calendar()->setSelectedDate(QDate(2025, 3, 20));
    QTest::mouseClick(buttonNamed(dialog, QStringLiteral("OK")), Qt::LeftButton);
    QTRY_VERIFY(picked.isReady());
    QCOMPARE(QCoro::waitFor(picked), std::optional<QDate>(QDate(2025, 3, 20)));

    QCoro::Task<std::optional<QDate>> cancelled =
        DatePickerDialog::pick(m_window.get(), QDate(2025, 3, 12));
    QTest::mouseClick(buttonNamed(ModalOverlay::topmost(m_window.get()), QStringLiteral("Cancelar")),
                      Qt::LeftButton);
    QTRY_VERIFY(cancelled.isReady());
    QCOMPARE(QCoro::waitFor(cancelled), std::nullopt);
}

void DialogsTest::datePickerValidatesTypedDates_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QString>("error");
    QTest::newRow("full") << QStringLiteral("05/02/2025") << QDate(2025, 2, 5) << QString();
    // Day and month without leading zeros are accepted.
    QTest::newRow("short day and month") << QStringLiteral("5/2/2025") << QDate(2025, 2, 5) << QString();
    // A day the month doesn't have is reported as a format error, not as out of range.
    QTest::newRow("not a date") << QStringLiteral("31/02/2025") << QDate()
                                << QStringLiteral("Formato inválido.");
    QTest::newRow("american order") << QStringLiteral("2025-02-05") << QDate()
                                    << QStringLiteral("Formato inválido.");
    // A valid date before the minimum gets the range error instead.
    QTest::newRow("before the first day") << QStringLiteral("31/12/2024") << QDate()
                                          << QStringLiteral("Fora do intervalo permitido.");
}

void DialogsTest::datePickerValidatesTypedDates()
{
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    QFETCH(QString, error);

    // Constructing the dialog directly gives access to setInputMode, accept and done. The allowed
    // range covers that whole year.
    auto *dialog = new DatePickerDialog(m_window.get(), QDate(2025, 3, 12), QDate(2025, 1, 1),
                                        QDate(2025, 12, 31));
    AsyncResult result = dialog->open();
    // Input mode shows a TextField filled with the initial date in day/month/year form.
    dialog->setInputMode(true);
    auto *field = dialog->findChild<TextField *>();
    QCOMPARE(field->text(), QStringLiteral("12/03/2025"));
    field->setText(typed);
    // accept validates the typed text. Valid text finishes the result at once, with the date
    // inside the QVariant.
    dialog->accept();

    if (error.isEmpty()) {
        QVERIFY(result.isFinished());
        QCOMPARE(result.value().toDate(), expected);
    } else {
        QVERIFY(!result.isFinished());
        QCOMPARE(field->errorText(), error);
        // A rejected date leaves the dialog open, so done closes it without a value.
        dialog->done();
    }
}

void DialogsTest::rangePickerOrdersItsClicks_data()
{
    QTest::addColumn<QList<QDate>>("clicks");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    const QDate d10(2025, 3, 10), d15(2025, 3, 15), d20(2025, 3, 20);
    QTest::newRow("start then end") << QList<QDate>{d10, d20} << d10 << d20;
    // A single click makes a one-day range, and that is enough to enable OK.
    QTest::newRow("start only is one day") << QList<QDate>{d15} << d15 << d15;
    // A second click earlier than the first restarts the range at that date, so OK returns a
    // single day.
    QTest::newRow("earlier second click restarts") << QList<QDate>{d15, d10} << d10 << d10;
    // A third click begins a new range at that date.
    QTest::newRow("third click starts over") << QList<QDate>{d10, d20, d15} << d15 << d15;
}

void DialogsTest::rangePickerOrdersItsClicks()
{
    QFETCH(QList<QDate>, clicks);
    QFETCH(QDate, start);
    QFETCH(QDate, end);

    QCoro::Task<std::optional<DateRange>> picked =
        DateRangePickerDialog::pick(m_window.get(), std::nullopt);
    auto *dialog = qobject_cast<DateRangePickerDialog *>(ModalOverlay::topmost(m_window.get()));
    QVERIFY(dialog);
    MaterialButton *ok = buttonNamed(dialog, QStringLiteral("OK"));
    // OK stays disabled until at least one date has been chosen.
    QVERIFY(!ok->isEnabled());
    for (const QDate &date : std::as_const(clicks))
        dialog->chooseDate(date);
    QVERIFY(ok->isEnabled());

    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY(picked.isReady());
    const std::optional<DateRange> range = QCoro::waitFor(picked);
    QVERIFY(range.has_value());
    QCOMPARE(range->start, start);
    QCOMPARE(range->end, end);
}

void DialogsTest::timePickerReturnsTheEditedTime()
{
    QCoro::Task<std::optional<QTime>> picked = TimePickerDialog::pick(m_window.get(), QTime(9, 5));
    auto *dialog = qobject_cast<TimePickerDialog *>(ModalOverlay::topmost(m_window.get()));
    QVERIFY(dialog);
    // The time edit shows hours and minutes padded to two digits.
    QCOMPARE(dialog->timeEdit()->text(), QStringLiteral("09:05"));
    dialog->timeEdit()->setTime(QTime(18, 45));
    QTest::mouseClick(buttonNamed(dialog, QStringLiteral("OK")), Qt::LeftButton);
    QTRY_VERIFY(picked.isReady());
    QCOMPARE(QCoro::waitFor(picked), std::optional<QTime>(QTime(18, 45)));
}

VENDIMO_UI_TEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
