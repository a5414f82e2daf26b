/*
 * Runs a two-field password change inside a MaterialDialog. The fields, a status line and the
 * Cancel and Save buttons are registered with a FormAction, which disables them while busy, is
 * given validate as its check and uses the status line for its messages. show creates the dialog,
 * awaits open and turns its result into a bool. save captures the typed password, submits it to
 * the repository through the action, closes the dialog with true on success and emits saveFinished
 * unless the submit was skipped or the dialog was deleted.
 */
#include "features/auth/change_password_dialog.h"

#include "app/theme/app_colors.h"
#include "features/auth/access_rules.h"
#include "shared/data/auth_repository.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int contentWidth = 420;

} // namespace

ChangePasswordDialog::ChangePasswordDialog(QWidget *context, AuthRepository &auth)
    : MaterialDialog(context, QStringLiteral("Alterar senha"))
    , m_auth(auth)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_password = new TextField(QStringLiteral("Nova senha"));
    m_password->setPasswordMode(true);
    m_confirmation = new TextField(QStringLiteral("Confirmar nova senha"));
    m_confirmation->setPasswordMode(true);
    AccessRules::linkPasswordVisibility(m_password, m_confirmation);
    m_error = new StatusMessage(AppColors::onSurfaceVariant);
    m_error->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_password);
    layout->addWidget(m_confirmation);
    layout->addWidget(m_error);
    setContent(content);
    // The panel adds its own padding around the 420 of content.
    setPanelWidth(contentWidth + 48);

    m_cancel = addAction(QStringLiteral("Cancelar"), false);
    m_save = addButton(QStringLiteral("Salvar"));
    m_action = new FormAction(this);
    m_action->setMainButton(m_save);
    m_action->setStatusLine(m_error);
    m_action->addControls({m_password, m_confirmation, m_cancel});
    // Gives the action the same two-field check validate runs, so submitting marks the password
    // fields itself.
    m_action->setCheck([this] { return validate(); });
    // No dismissing while the password is being changed.
    connect(m_action, &FormAction::busyChanged, this, [this](bool busy) { setDismissible(!busy); });
    connect(m_save, &MaterialButton::clicked, this, [this] {
        if (!isBusy())
            save();
    });
    // Enter in the confirmation clicks Save, so it passes through the same busy check as a click,
    // while Enter in the password field moves on to the confirmation.
    connect(m_confirmation, &TextField::returnPressed, m_save, &MaterialButton::click);
    connect(m_password, &TextField::returnPressed, this,
            [this] { m_confirmation->lineEdit()->setFocus(); });
}

QCoro::Task<bool> ChangePasswordDialog::show(QWidget *context, AuthRepository &auth)
{
    auto *dialog = new ChangePasswordDialog(context, auth);
    const QVariant changed = co_await dialog->open();
    // save ends the dialog with done(true) after a success, and toBool turns that into the
    // returned result.
    co_return changed.toBool();
}

QString ChangePasswordDialog::errorMessage() const
{
    return m_error->message();
}

bool ChangePasswordDialog::isBusy() const
{
    return m_action->isBusy();
}

bool ChangePasswordDialog::validate()
{
    return AccessRules::checkNewPassword(m_password, m_confirmation);
}

QCoro::Task<void> ChangePasswordDialog::save()
{
    QPointer<ChangePasswordDialog> self(this);
    // Named first: GCC 12 mishandles a capturing lambda inside a co_await expression.
    FormAction::Work work = [this, password = m_password->text()] {
        return changePassword(password);
    };
    const FormAction::Outcome outcome = co_await m_action->submit(std::move(work));
    // self is tested before any member is touched, as the dialog may have been deleted during the
    // await.
    if (!self || outcome == FormAction::Outcome::Skipped)
        co_return;
    // Only a success closes the dialog, with true, which show returns; any other outcome leaves it
    // open.
    if (outcome == FormAction::Outcome::Succeeded)
        done(true);
    // Emitted after every attempt that was not skipped, failures included.
    emit saveFinished();
}

QCoro::Task<void> ChangePasswordDialog::changePassword(QString password)
{
    co_await m_auth.setPassword(password);
}
