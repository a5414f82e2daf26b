#include "features/auth/access_action_page.h"

#include "app/theme/app_colors.h"
#include "features/auth/status_message.h"
#include "shared/data/auth_repository.h"
#include "shared/errors/map_error.h"
#include "shared/widgets/material_button.h"

#include <QPointer>

AccessActionPage::AccessActionPage(const QString &appBarTitle, int columnWidth,
                                   const QString &submitText, QWidget *parent)
    : AccessFormPage(appBarTitle, columnWidth, parent)
{
    m_status = new StatusMessage(AppColors::primary);
    m_submit = new MaterialButton(MaterialButton::Variant::Filled, submitText);
    m_submit->setMinimumHeight(48);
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
    m_busyControls.append(control);
}

void AccessActionPage::onSubmitClicked()
{
    if (!m_busy)
        submit();
}

QCoro::Task<void> AccessActionPage::submit()
{
    if (!validate())
        co_return;
    const std::function<QCoro::Task<void>()> action = [this] { return runSubmit(); };
    if (co_await runBusy(action, true))
        emit submitFinished();
}

QCoro::Task<bool> AccessActionPage::runBusy(std::function<QCoro::Task<void>()> action,
                                            bool onMainButton)
{
    QPointer<AccessActionPage> self(this);
    setBusy(true, onMainButton);
    m_status->clearMessage();
    try {
        co_await action();
    } catch (...) {
        if (self)
            m_status->showMessage(mapError(std::current_exception()).message(), true);
    }
    if (!self)
        co_return false;
    setBusy(false, onMainButton);
    co_return true;
}

QCoro::Task<void> AccessActionPage::signOut(AuthRepository &auth)
{
    QPointer<AccessActionPage> self(this);
    try {
        co_await auth.signOut();
    } catch (...) {
        if (self)
            m_status->showMessage(mapError(std::current_exception()).message(), true);
    }
}

void AccessActionPage::setBusy(bool busy, bool onMainButton)
{
    m_busy = busy;
    m_submit->setEnabled(!busy);
    for (QWidget *control : std::as_const(m_busyControls))
        control->setEnabled(!busy);
    m_submit->setBusy(busy && onMainButton);
    busyChanged();
}
