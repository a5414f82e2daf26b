/*
 * Runs one action at a time for a form. submit adds the field check in front of run. run disables
 * the controls, awaits the work, catches anything it throws, then either reports the failure or
 * simply re-enables. Both entry points test m_busy, so a call made while an action runs returns
 * Skipped.
 */
#include "shared/widgets/form_action.h"

#include "shared/errors/map_error.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/status_message.h"

#include <QWidget>

FormAction::FormAction(QWidget *form)
    : QObject(form)
    , m_form(form)
{}

void FormAction::setMainButton(MaterialButton *button)
{
    m_mainButton = button;
}

void FormAction::addControls(const QList<QWidget *> &controls)
{
    for (QWidget *control : controls)
        m_controls.append(control);
}

void FormAction::setStatusLine(StatusMessage *line)
{
    m_statusLine = line;
}

void FormAction::setCheck(std::function<bool()> check)
{
    m_check = std::move(check);
}

QCoro::Task<FormAction::Outcome> FormAction::submit(Work work)
{
    // The check runs only when no action is running.
    if (m_busy || (m_check && !m_check()))
        co_return Outcome::Skipped;
    co_return co_await run(std::move(work), Progress::MainButton);
}

QCoro::Task<FormAction::Outcome> FormAction::run(Work work, Progress progress)
{
    if (m_busy)
        co_return Outcome::Skipped;
    // Taken before the await: the form owns this object and may delete it while the work is
    // suspended.
    const QPointer<FormAction> self(this);
    setBusy(true, progress);
    if (m_statusLine)
        m_statusLine->clearMessage();
    // The exception is held rather than rethrown, so that setBusy(false) runs first and the task
    // ends with an outcome.
    std::exception_ptr failure;
    try {
        co_await work();
    } catch (...) {
        failure = std::current_exception();
    }
    // The form may have closed while the work ran; a success often is what closed it.
    if (!self)
        co_return Outcome::Closed;
    setBusy(false, progress);
    if (!failure)
        co_return Outcome::Succeeded;
    showFailure(failure);
    co_return Outcome::Failed;
}

void FormAction::showFailure(const std::exception_ptr &error)
{
    show(mapError(error).message(), true);
}

void FormAction::showMessage(const QString &message)
{
    show(message, false);
}

void FormAction::show(const QString &message, bool isError)
{
    // The status line takes precedence. Without one, an empty message is shown nowhere.
    if (m_statusLine)
        m_statusLine->showMessage(message, isError);
    else if (!message.isEmpty())
        SnackBarHost::of(m_form)->showMessage(message);
}

void FormAction::setBusy(bool busy, Progress progress)
{
    m_busy = busy;
    // Controls destroyed since addControls hold null QPointers and are skipped.
    for (const QPointer<QWidget> &control : std::as_const(m_controls)) {
        if (control)
            control->setEnabled(!busy);
    }
    if (m_mainButton) {
        m_mainButton->setEnabled(!busy);
        // The progress indicator shows only for Progress::MainButton; on release busy is false, so
        // progress has no effect.
        m_mainButton->setBusy(busy && progress == Progress::MainButton);
    }
    emit busyChanged(busy);
}
