#include "features/auth/forgot_password_page.h"

#include "app/theme/app_colors.h"
#include "features/auth/access_rules.h"
#include "features/auth/resend_code_controller.h"
#include "features/auth/status_message.h"
#include "shared/data/auth_repository.h"
#include "shared/errors/map_error.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString icon = QStringLiteral("lock_reset");

} // namespace

ForgotPasswordPage::ForgotPasswordPage(AuthRepository &auth, std::unique_ptr<SecondTicker> ticker,
                                       QWidget *parent)
    : AccessFormPage(QStringLiteral("Recuperar senha"), 420, parent)
    , m_auth(auth)
    , m_resendController(std::make_unique<ResendCodeController>(
          ticker ? std::move(ticker) : SecondTicker::create()))
{
    setHeader(icon, QString(), QString());

    m_email = new TextField(QStringLiteral("E-mail"));
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_code = new TextField(QStringLiteral("Código de acesso"));
    AccessRules::configureCodeField(m_code->lineEdit());
    m_password = new TextField(QStringLiteral("Nova senha"));
    m_password->setPasswordMode(true);
    m_submit = new MaterialButton(MaterialButton::Variant::Filled);
    m_submit->setMinimumHeight(48);
    m_resend = new MaterialButton(MaterialButton::Variant::Text);
    m_otherEmail
        = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Usar outro e-mail"));
    m_status = new StatusMessage(AppColors::primary);
    m_cancel = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Cancelar"));

    QVBoxLayout *layout = column();
    layout->addWidget(m_email);
    layout->addWidget(m_code);
    layout->addWidget(m_password);
    layout->addSpacing(16);
    layout->addWidget(m_submit);
    layout->addSpacing(8);
    layout->addWidget(m_resend, 0, Qt::AlignHCenter);
    layout->addWidget(m_otherEmail, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_status);
    layout->addSpacing(8);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);

    connect(m_submit, &MaterialButton::clicked, this, &ForgotPasswordPage::onSubmitClicked);
    for (TextField *field : {m_email, m_code, m_password})
        connect(field, &TextField::returnPressed, this, &ForgotPasswordPage::onSubmitClicked);
    connect(m_resend, &MaterialButton::clicked, this, &ForgotPasswordPage::onResendClicked);
    connect(m_otherEmail, &MaterialButton::clicked, this, &ForgotPasswordPage::useOtherEmail);
    connect(m_cancel, &MaterialButton::clicked, this, [this] { leave(); });
    connect(m_resendController.get(), &ResendCodeController::changed, this,
            &ForgotPasswordPage::updateResendButton);

    showStep(Step::Email);
}

ForgotPasswordPage::~ForgotPasswordPage() = default;

QString ForgotPasswordPage::statusMessage() const
{
    return m_status->message();
}

bool ForgotPasswordPage::statusIsError() const
{
    return m_status->isError();
}

bool ForgotPasswordPage::validate()
{
    switch (m_step) {
    case Step::Email: return AccessRules::apply(m_email, AccessRules::emailError(m_email->text()));
    case Step::Code: return AccessRules::apply(m_code, AccessRules::codeError(m_code->text()));
    case Step::NewPassword:
        return AccessRules::apply(m_password, AccessRules::passwordError(m_password->text()));
    case Step::Done: return true;
    }
    return false;
}

void ForgotPasswordPage::onSubmitClicked()
{
    if (m_busy)
        return;
    if (m_step == Step::Done)
        leave();
    else
        submit();
}

QCoro::Task<void> ForgotPasswordPage::submit()
{
    if (m_step == Step::Done || !validate())
        co_return;
    QPointer<ForgotPasswordPage> self(this);
    setBusy(true);
    m_status->clearMessage();
    try {
        co_await runStep();
    } catch (...) {
        if (self)
            m_status->showMessage(mapError(std::current_exception()).message(), true);
    }
    if (!self)
        co_return;
    setBusy(false);
    emit submitFinished();
}

QCoro::Task<void> ForgotPasswordPage::runStep()
{
    QPointer<ForgotPasswordPage> self(this);
    const QString email = m_email->text().trimmed();
    switch (m_step) {
    case Step::Email:
        co_await m_auth.requestOtp(email, false);
        if (!self)
            co_return;
        showStep(Step::Code);
        m_resendController->notifySent();
        m_status->showMessage(QStringLiteral("Código enviado para %1.").arg(email), false);
        break;
    case Step::Code: {
        const QString code = m_code->text().trimmed();
        co_await m_auth.verifyOtp(email, code);
        if (!self)
            co_return;
        showStep(Step::NewPassword);
        m_status->showMessage(QStringLiteral("Código confirmado. Defina a nova senha."), false);
        break;
    }
    case Step::NewPassword: {
        const QString password = m_password->text();
        co_await m_auth.setPassword(password);
        co_await m_auth.signOut();
        if (self)
            showStep(Step::Done);
        break;
    }
    case Step::Done: break;
    }
}

void ForgotPasswordPage::onResendClicked()
{
    if (m_busy || m_resendController->secondsLeft() > 0)
        return;
    if (!m_resendController->claimResend()) {
        m_status->showMessage(ResendCodeController::blockedMessage(), true);
        return;
    }
    resend();
}

QCoro::Task<void> ForgotPasswordPage::resend()
{
    QPointer<ForgotPasswordPage> self(this);
    setBusy(true, false);
    const QString email = m_email->text().trimmed();
    try {
        co_await m_auth.requestOtp(email, false);
        if (!self)
            co_return;
        m_resendController->notifySent();
        // The code typed so far belonged to the previous e-mail.
        m_code->setText(QString());
        m_status->showMessage(QStringLiteral("Novo código enviado."), false);
    } catch (...) {
        if (self)
            m_status->showMessage(mapError(std::current_exception()).message(), true);
    }
    if (!self)
        co_return;
    setBusy(false, false);
    emit resendFinished();
}

void ForgotPasswordPage::useOtherEmail()
{
    if (m_busy)
        return;
    m_status->clearMessage();
    m_resendController->reset();
    m_code->setText(QString());
    showStep(Step::Email);
}

QCoro::Task<void> ForgotPasswordPage::leave()
{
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
    co_await signOutIfSignedIn();
    co_return true;
}

QCoro::Task<void> ForgotPasswordPage::signOutIfSignedIn()
{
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
        m_submit->setText(QStringLiteral("Enviar código"));
        break;
    case Step::Code:
        setHeader(icon, QStringLiteral("Confirme o código"),
                  QStringLiteral("Digite o código de 6 dígitos enviado para %1.")
                      .arg(m_email->text().trimmed()));
        m_submit->setText(QStringLiteral("Confirmar código"));
        break;
    case Step::NewPassword:
        setHeader(icon, QStringLiteral("Defina a nova senha"),
                  QStringLiteral("Escolha uma nova senha (mínimo de 6 caracteres)."));
        m_submit->setText(QStringLiteral("Salvar nova senha"));
        break;
    case Step::Done:
        setHeader(icon, QStringLiteral("Senha alterada"),
                  QStringLiteral("Sua senha foi alterada com sucesso. Entre com a nova senha."));
        m_submit->setText(QStringLiteral("Voltar ao login"));
        break;
    }
    m_email->setVisible(step == Step::Email);
    m_code->setVisible(step == Step::Code);
    m_password->setVisible(step == Step::NewPassword);
    m_resend->setVisible(step == Step::Code);
    m_otherEmail->setVisible(step == Step::Code);
    if (TextField *field = step == Step::Email ? m_email
                           : step == Step::Code ? m_code
                           : step == Step::NewPassword ? m_password
                                                       : nullptr)
        field->lineEdit()->setFocus();
    updateResendButton();
}

void ForgotPasswordPage::setBusy(bool busy, bool onMainButton)
{
    m_busy = busy;
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_email, m_code, m_password, m_submit, m_otherEmail,
                                          m_cancel})
        control->setEnabled(!busy);
    m_submit->setBusy(busy && onMainButton);
    updateResendButton();
}

void ForgotPasswordPage::updateResendButton()
{
    m_resend->setText(m_resendController->buttonLabel());
    m_resend->setEnabled(!m_busy && m_resendController->secondsLeft() == 0);
}
