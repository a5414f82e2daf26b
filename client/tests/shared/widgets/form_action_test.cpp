/*
 * Tests FormAction, which runs a form's asynchronous work. It checks the fields, disables the
 * registered controls and the main button while the coroutine is pending, restores them, and
 * reports an Outcome of Succeeded, Failed, Skipped or Closed. Release lets the test decide when
 * pendingWork resumes, and record awaits the returned task and stores its outcome in a shared
 * optional that QTRY can poll while the test goes on checking. A failure is expected in the status
 * line as the mapped error text or, when a form has none, in a snack bar.
 */
#include "shared/widgets/form_action.h"

#include "shared/errors/backend_error.h"
#include "shared/errors/map_error.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/ui_test_main.h"

#include <QCoroSignal>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <optional>

// Lets a test decide when a pending action ends.
class Release : public QObject
{
    Q_OBJECT

signals:
    // pendingWork resumes on the first emission after it starts awaiting; the test emits it once
    // per action.
    void released();
};

namespace {

// Chooses whether pendingWork returns normally or throws after release.
enum class Ending { Succeed, Fail };

// A form with one field, the status line and the main button, as a page lays them out.
struct Form
{
    // Without a status line, FormAction has nowhere in the form to put a failure, which the snack
    // bar test relies on.
    explicit Form(bool withStatusLine)
    {
        // The layout parents field, line and button to widget, so they are deleted with it.
        auto *layout = new QVBoxLayout(widget.get());
        field = new TextField(QStringLiteral("Nome"));
        button = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Salvar"));
        layout->addWidget(field);
        if (withStatusLine) {
            line = new StatusMessage(0xff000000);
            layout->addWidget(line);
        }
        layout->addWidget(button);
        // The action is a child of widget too, so resetting a Form deletes it together with the
        // controls it manages.
        action = new FormAction(widget.get());
        action->setMainButton(button);
        // Only the registered controls are disabled during an action; the button is handled
        // separately through setMainButton.
        action->addControls({field});
        if (line)
            action->setStatusLine(line);
        widget->resize(400, 300);
        widget->show();
    }

    // Declared before the pointers and given its value by a member initializer, so it already
    // exists when the constructor body uses widget.get().
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    TextField *field = nullptr;
    MaterialButton *button = nullptr;
    StatusMessage *line = nullptr;
    FormAction *action = nullptr;
};

QCoro::Task<void> pendingWork(QPointer<Release> release, Ending ending)
{
    // Suspends until the signal fires, so the action stays pending for exactly as long as the test
    // wants.
    co_await qCoro(release.data(), &Release::released);
    if (ending == Ending::Fail)
        throw BackendError(QStringLiteral("ERR_UNAUTHENTICATED"), QStringLiteral("P0001"), 400);
}

// Awaits the action's task and stores its outcome; the shared optional lets the test see
// completion without awaiting itself.
QCoro::Task<void> record(QCoro::Task<FormAction::Outcome> task,
                         std::shared_ptr<std::optional<FormAction::Outcome>> outcome)
{
    *outcome = co_await task;
}

QString unauthenticatedMessage()
{
    // The expected text comes from the same mapError the failure goes through, not from a literal.
    return mapError(std::make_exception_ptr(BackendError(QStringLiteral("ERR_UNAUTHENTICATED"),
                                                         QStringLiteral("P0001"))))
        .message();
}

} // namespace

// Needed so these enums can be table columns and fetched with QFETCH.
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(FormAction::Outcome)

// The cycle every form runs its actions through.
class FormActionTest : public QObject
{
    Q_OBJECT

private slots:
    void cycleEndsByItsOutcome_data();
    void cycleEndsByItsOutcome();
    void formClosedDuringTheActionEndsTheCycleQuietly();
    void secondActionWhileBusyIsSkipped();
    void failureWithoutStatusLineGoesToSnackBar();
};

void FormActionTest::cycleEndsByItsOutcome_data()
{
    QTest::addColumn<bool>("fieldsValid");
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<FormAction::Outcome>("outcome");
    QTest::addColumn<bool>("workRan");
    QTest::addColumn<bool>("statusIsError");

    QTest::newRow("success clears the old failure")
        << true << Ending::Succeed << FormAction::Outcome::Succeeded << true << false;
    QTest::newRow("failure is mapped into the status line")
        << true << Ending::Fail << FormAction::Outcome::Failed << true << true;
    // A refused check must return Skipped without calling the work and leave the old message in
    // place.
    QTest::newRow("refused fields never start the work")
        << false << Ending::Succeed << FormAction::Outcome::Skipped << false << false;
}

void FormActionTest::cycleEndsByItsOutcome()
{
    QFETCH(bool, fieldsValid);
    QFETCH(Ending, ending);
    QFETCH(FormAction::Outcome, outcome);
    QFETCH(bool, workRan);
    QFETCH(bool, statusIsError);

    Form form(true);
    // The check runs before the work; returning false stops the cycle there.
    form.action->setCheck([fieldsValid] { return fieldsValid; });
    // A failure from an earlier attempt, which a new attempt must clear.
    form.line->showMessage(QStringLiteral("antes"), true);

    Release release;
    bool started = false;
    // Captures locals by reference; they outlive the work because the test waits for the outcome
    // before returning.
    FormAction::Work work = [&started, &release, ending] {
        started = true;
        return pendingWork(&release, ending);
    };
    auto result = std::make_shared<std::optional<FormAction::Outcome>>();
    // submit runs the check and calls the work straight away, so started is already settled on the
    // next line.
    auto driver = record(form.action->submit(std::move(work)), result);

    QCOMPARE(started, workRan);
    if (workRan) {
        // While the work is pending: everything disabled, the progress on the main button.
        QVERIFY(form.action->isBusy());
        QVERIFY(!form.field->isEnabled());
        QVERIFY(!form.button->isEnabled());
        QVERIFY(form.button->isBusy());
        // The earlier failure text is cleared as soon as the work starts.
        QVERIFY(form.line->message().isEmpty());
        emit release.released();
    }
    // Resuming and finishing may pass through the event loop, so the outcome is polled.
    QTRY_VERIFY(result->has_value());
    QCOMPARE(**result, outcome);
    QVERIFY(!form.action->isBusy());
    QVERIFY(form.field->isEnabled());
    QVERIFY(form.button->isEnabled());
    QVERIFY(!form.button->isBusy());
    if (!workRan)
        QCOMPARE(form.line->message(), QStringLiteral("antes"));
    else if (statusIsError)
        QCOMPARE(form.line->message(), unauthenticatedMessage());
    else
        QVERIFY(form.line->message().isEmpty());
}

void FormActionTest::formClosedDuringTheActionEndsTheCycleQuietly()
{
    // On the heap, so the form can be deleted while the action is still pending.
    auto form = std::make_unique<Form>(true);
    Release release;
    FormAction::Work work = [&release] {
        return pendingWork(&release, Ending::Fail);
    };
    auto result = std::make_shared<std::optional<FormAction::Outcome>>();
    auto driver = record(form->action->submit(std::move(work)), result);
    QVERIFY(form->action->isBusy());

    // A success elsewhere (or the user) closes the form before the action ends; the failure
    // that follows must not touch the deleted status line or controls.
    form.reset();
    emit release.released();
    QTRY_VERIFY(result->has_value());
    // Closed rather than Failed, since the form was gone when the failure arrived.
    QCOMPARE(**result, FormAction::Outcome::Closed);
}

void FormActionTest::secondActionWhileBusyIsSkipped()
{
    Form form(true);
    Release release;
    int started = 0;
    FormAction::Work work = [&started, &release] {
        ++started;
        return pendingWork(&release, Ending::Succeed);
    };
    auto first = std::make_shared<std::optional<FormAction::Outcome>>();
    auto second = std::make_shared<std::optional<FormAction::Outcome>>();
    // A submit followed by a run while the first is still pending; the same work is passed to
    // both.
    auto firstDriver = record(form.action->submit(work), first);
    auto secondDriver = record(form.action->run(work, FormAction::Progress::None), second);
    QTRY_VERIFY(second->has_value());
    QCOMPARE(**second, FormAction::Outcome::Skipped);
    // The skipped call must not have re-enabled the form under the running action.
    QVERIFY(form.action->isBusy());
    QVERIFY(!form.field->isEnabled());
    emit release.released();
    QTRY_VERIFY(first->has_value());
    QCOMPARE(**first, FormAction::Outcome::Succeeded);
    // The skipped call never invoked the work.
    QCOMPARE(started, 1);
}

void FormActionTest::failureWithoutStatusLineGoesToSnackBar()
{
    Form form(false);
    Release release;
    FormAction::Work work = [&release] {
        return pendingWork(&release, Ending::Fail);
    };
    auto result = std::make_shared<std::optional<FormAction::Outcome>>();
    // Progress::None, so the button stays disabled but shows no busy state.
    auto driver = record(form.action->run(std::move(work), FormAction::Progress::None), result);
    // A secondary action disables the form but leaves the main button's text in place.
    QVERIFY(!form.button->isEnabled());
    QVERIFY(!form.button->isBusy());
    emit release.released();
    QTRY_VERIFY(result->has_value());
    QCOMPARE(**result, FormAction::Outcome::Failed);
    // The failure is looked up through the host found from the form's widget.
    SnackBar *bar = SnackBarHost::of(form.widget.get())->current();
    QVERIFY(bar);
    QCOMPARE(bar->message(), unauthenticatedMessage());
}

VENDIMO_UI_TEST_MAIN(FormActionTest)

#include "form_action_test.moc"
