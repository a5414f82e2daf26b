/*
 * Ties an access form to one FormAction. The constructor hands the action the main button and the
 * status line, and the main button, runBusy and signOut all go through that action, so the busy
 * state and failures show in one place. submit checks isBusy and the subclass's validate, runs
 * runSubmit through the action, then emits submitFinished only if the page still exists.
 */
#include "features/auth/access_action_page.h"

#include "app/theme/app_colors.h"
#include "shared/data/auth_repository.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/status_message.h"

#include <QPointer>

AccessActionPage::AccessActionPage(const QString &appBarTitle, int columnWidth,
                                   const QString &submitText, QWidget *parent)
    : AccessFormPage(appBarTitle, columnWidth, parent)
{
    m_status = new StatusMessage(AppColors::primary);
    m_submit = new MaterialButton(MaterialButton::Variant::Filled, submitText);
    m_submit->setMinimumHeight(48);
    m_action = new FormAction(this);
    m_action->setMainButton(m_submit);
    m_action->setStatusLine(m_status);
    // Forwards to the virtual hook, so subclasses can switch controls of their own each time an
    // action starts or ends.
    connect(m_action, &FormAction::busyChanged, this, [this] { busyChanged(); });
    connect(m_submit, &MaterialButton::clicked, this, &AccessActionPage::onSubmitClicked);
}

QString AccessActionPage::statusMessage() const
{
    return m_status->message();
}

bool AccessActionPage::statusIsError() const
{
    return m_status->isError();
}

void AccessActionPage::addBusyControl(QWidget *control)
{
    m_action->addControls({control});
}

void AccessActionPage::onSubmitClicked()
{
    // Checking here as well as in submit keeps a second click from starting another run while one
    // is in progress.
    if (!isBusy())
        submit();
}

QCoro::Task<void> AccessActionPage::submit()
{
    if (isBusy() || !validate())
        co_return;
    // Checked after the await, because a successful action may replace or close the page and
    // delete it meanwhile.
    const QPointer<AccessActionPage> self(this);
    // Named first: GCC 12 mishandles a capturing lambda inside a co_await expression.
    FormAction::Work work = [this] {
        return runSubmit();
    };
    co_await m_action->run(std::move(work));
    if (self)
        emit submitFinished();
}

QCoro::Task<bool> AccessActionPage::runBusy(FormAction::Work work)
{
    const FormAction::Outcome outcome
        = co_await m_action->run(std::move(work), FormAction::Progress::None);
    // Only Closed, the page having gone away, gives false; every other outcome gives true.
    co_return outcome != FormAction::Outcome::Closed;
}

QCoro::Task<void> AccessActionPage::signOut(AuthRepository &auth)
{
    const QPointer<AccessActionPage> self(this);
    try {
        co_await auth.signOut();
    } catch (...) {
        // The failure is shown only when the page still exists, since m_action belongs to it.
        if (self)
            m_action->showFailure(std::current_exception());
    }
}
