/*
 * Runs password recovery as a step machine kept in m_step. showStep sets the header, submit label,
 * visible controls and focus for each step. validate checks only the current step's box, and
 * runSubmit performs that step's call and then advances. Because verifyOtp leaves a session open,
 * both leave and canClose go through signOutIfSignedIn before the page closes.
 */
#include "features/auth/forgot_password_page.h"

#include "features/auth/access_rules.h"
#include "shared/data/auth_repository.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString icon = QStringLiteral("lock_reset");

} // namespace

ForgotPasswordPage::ForgotPasswordPage(AuthRepository &auth, std::unique_ptr<SecondTicker> ticker,
                                       QWidget *parent)
    : EmailCodePage(QStringLiteral("Recuperar senha"), std::move(ticker), parent)
    , m_auth(auth)
{
    // Only the icon matters here; the showStep call at the end of the constructor fills in the
    // title and text.
    setHeader(icon, QString(), QString());
    m_password = new TextField(QStringLiteral("Nova senha"));
    m_password->setPasswordMode(true);
    m_cancel = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Cancelar"));
    addBusyControl(m_password);
    addBusyControl(m_cancel);

    QVBoxLayout *layout = column();
    layout->addWidget(emailField());
    layout->addWidget(codeField());
    layout->addWidget(m_password);
    layout->addSpacing(16);
    layout->addWidget(submitButton());
    layout->addSpacing(8);
    layout->addWidget(resendButton(), 0, Qt::AlignHCenter);
    layout->addWidget(otherEmailButton(), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(status());
    layout->addSpacing(8);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);

    connect(m_password, &TextField::returnPressed, this, &ForgotPasswordPage::onSubmitClicked);
    connect(m_cancel, &MaterialButton::clicked, this, [this] { leave(); });

    // Starting on the Email step hides the code, password, resend and other-e-mail controls until
    // their steps.
    showStep(Step::Email);
}

bool ForgotPasswordPage::validate()
{
    switch (m_step) {
    case Step::Email:
        return AccessRules::apply(emailField(), AccessRules::emailError(emailField()->text()));
    case Step::Code:
        return AccessRules::apply(codeField(), AccessRules::codeError(codeField()->text()));
    case Step::NewPassword:
        return AccessRules::apply(m_password, AccessRules::passwordError(m_password->text()));
    // Done has nothing to check, and onSubmitClicked leaves the page on that step instead of
    // submitting.
    case Step::Done:
        return false;
    }
    return false;
}

void ForgotPasswordPage::onSubmitClicked()
{
    if (isBusy())
        return;
    // On Done the button reads "Voltar ao login", so pressing it closes the page rather than
    // running another step.
    if (m_step == Step::Done)
        leave();
    else
        submit();
}

QCoro::Task<void> ForgotPasswordPage::runSubmit()
{
    QPointer<ForgotPasswordPage> self(this);
    switch (m_step) {
    case Step::Email:
        co_await sendCode();
        // If sendCode throws, the lines below are skipped and the page stays on its current step.
        // The QPointer stops the code from touching members of a page destroyed during the await.
        if (!self)
            co_return;
        showStep(Step::Code);
        codeSent();
        break;
    case Step::Code: {
        const QString address = email();
        const QString code = codeField()->text().trimmed();
        co_await m_auth.verifyOtp(address, code);
        if (!self)
            co_return;
        showStep(Step::NewPassword);
        status()->showMessage(QStringLiteral("Código confirmado. Defina a nova senha."), false);
        break;
    }
    case Step::NewPassword: {
        const QString password = m_password->text();
        // Signing out right after the change ends the session the code opened, so the user must
        // sign in again with the new password. Done is shown only if the page still exists.
        co_await m_auth.setPassword(password);
        co_await m_auth.signOut();
        if (self)
            showStep(Step::Done);
        break;
    }
    case Step::Done:
        break;
    }
}

QCoro::Task<void> ForgotPasswordPage::sendCode()
{
    const QString address = email();
    co_await m_auth.requestOtp(address, false);
}

void ForgotPasswordPage::showEmailStep()
{
    showStep(Step::Email);
}

QCoro::Task<void> ForgotPasswordPage::leave()
{
    // m_leaving makes a second call during the sign-out return at once, so finish runs only once.
    if (m_leaving)
        co_return;
    QPointer<ForgotPasswordPage> self(this);
    m_leaving = true;
    co_await signOutIfSignedIn();
    if (self)
        finish();
}

QCoro::Task<bool> ForgotPasswordPage::canClose()
{
    // Closing by any other route also ends a code-opened session. Sign-out failures are swallowed
    // below, so this returns true after the attempt.
    co_await signOutIfSignedIn();
    co_return true;
}

QCoro::Task<void> ForgotPasswordPage::signOutIfSignedIn()
{
    // Without a current user there is nothing to end, for example before the code step or after
    // the new-password step has signed out.
    if (!m_auth.currentUser())
        co_return;
    try {
        co_await m_auth.signOut();
    } catch (...) {
        // Signing out removes the session from this computer even when the backend cannot be
        // told; nothing more can be done here.
    }
}

void ForgotPasswordPage::showStep(Step step)
{
    m_step = step;
    switch (step) {
    case Step::Email:
        setHeader(icon, QStringLiteral("Recuperar acesso"),
                  QStringLiteral("Informe o e-mail da sua conta para receber um código de "
                                 "verificação."));
        submitButton()->setText(QStringLiteral("Enviar código"));
        break;
    case Step::Code:
        setHeader(icon, QStringLiteral("Confirme o código"),
                  QStringLiteral("Digite o código de 6 dígitos enviado para %1.").arg(email()));
        submitButton()->setText(QStringLiteral("Confirmar código"));
        break;
    case Step::NewPassword:
        setHeader(icon, QStringLiteral("Defina a nova senha"),
                  QStringLiteral("Escolha uma nova senha (mínimo de 6 caracteres)."));
        submitButton()->setText(QStringLiteral("Salvar nova senha"));
        break;
    case Step::Done:
        setHeader(icon, QStringLiteral("Senha alterada"),
                  QStringLiteral("Sua senha foi alterada com sucesso. Entre com a nova senha."));
        submitButton()->setText(QStringLiteral("Voltar ao login"));
        break;
    }
    emailField()->setVisible(step == Step::Email);
    codeField()->setVisible(step == Step::Code);
    m_password->setVisible(step == Step::NewPassword);
    resendButton()->setVisible(step == Step::Code);
    otherEmailButton()->setVisible(step == Step::Code);
    // Focus goes to the one visible box of the step. Done has no box, so nothing takes focus
    // there.
    if (TextField *field = step == Step::Email         ? emailField()
                           : step == Step::Code        ? codeField()
                           : step == Step::NewPassword ? m_password
                                                       : nullptr)
        field->lineEdit()->setFocus();
    updateResendButton();
}
