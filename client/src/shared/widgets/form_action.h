#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>

class MaterialButton;
class QWidget;
class StatusMessage;

// The one cycle every form and dialog runs its actions through: check the fields, disable the
// form's controls (the main button showing its progress), await the action, show its failure
// as mapError words it, and enable the controls again. Failures go to the form's status line,
// or to a snack bar of the form's window when the form has none. It is a child of the form, so
// a form closed during an action simply ends the cycle.
class FormAction : public QObject
{
    Q_OBJECT

public:
    // Makes the action's work: a member or free coroutine called with copies of what it
    // needs, never a capturing lambda coroutine (GCC 12 miscompiles those). The cycle calls it
    // only once the form is disabled, as a task starts running when it is made.
    using Work = std::function<QCoro::Task<void>()>;

    enum class Progress {
        MainButton, // the main button turns into a progress indicator
        None,       // the controls are only disabled (secondary actions: resend, sign out)
    };

    explicit FormAction(QWidget *form);

    void setMainButton(MaterialButton *button);
    // Disabled while an action runs, besides the main button.
    void addControls(const QList<QWidget *> &controls);
    // Where failures are shown; cleared when an action starts. Without one, failures go to
    // a snack bar.
    void setStatusLine(StatusMessage *line);
    // Marks the invalid fields and says whether they pass; run by submit() before the work.
    void setCheck(std::function<bool()> check);

    enum class Outcome {
        Skipped, // another action was running, or the check refused the fields
        Succeeded,
        Failed, // the failure is shown
        Closed, // the form went away meanwhile: touch nothing of it
    };

    bool isBusy() const { return m_busy; }

    // The main button: the check, then the work with the main button busy. Never throws.
    QCoro::Task<Outcome> submit(Work work);
    // The work alone, without the check. Never throws.
    QCoro::Task<Outcome> run(Work work, Progress progress = Progress::MainButton);

    // Shows a failure where this form shows them (for work that runs outside the cycle).
    void showFailure(const std::exception_ptr &error);
    // Shows news that is not a failure (in the status line's neutral colour).
    void showMessage(const QString &message);

signals:
    void busyChanged(bool busy);

private:
    void setBusy(bool busy, Progress progress);
    void show(const QString &message, bool isError);

    QWidget *m_form;
    QPointer<MaterialButton> m_mainButton;
    QList<QPointer<QWidget>> m_controls;
    QPointer<StatusMessage> m_statusLine;
    std::function<bool()> m_check;
    bool m_busy = false;
};
