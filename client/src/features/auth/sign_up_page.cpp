#include "features/auth/sign_up_page.h"

#include "app/theme/app_colors.h"
#include "features/auth/access_rules.h"
#include "features/auth/resend_code_controller.h"
#include "features/auth/status_message.h"
#include "shared/data/auth_repository.h"
#include "shared/errors/map_error.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_field.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

SignUpPage::SignUpPage(AuthRepository &auth, SessionProvider &sessions,
                       std::unique_ptr<SecondTicker> ticker, QWidget *parent)
    : AccessFormPage(QStringLiteral("Criar conta"), 420, parent)
    , m_auth(auth)
    , m_sessions(sessions)
    , m_resendController(std::make_unique<ResendCodeController>(
          ticker ? std::move(ticker) : SecondTicker::create()))
{
    setHeader(QStringLiteral("person_add"), QString(), QString());

    m_name = new TextField(QStringLiteral("Seu nome"));
    m_email = new TextField(QStringLiteral("E-mail"));
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_code = new TextField(QStringLiteral("Código de acesso"));
    AccessRules::configureCodeField(m_code->lineEdit());
    m_status = new StatusMessage(AppColors::primary);
    m_submit = new MaterialButton(MaterialButton::Variant::Filled);
    m_submit->setMinimumHeight(48);
    m_otherEmail
        = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Usar outro e-mail"));
    m_resend = new MaterialButton(MaterialButton::Variant::Text);
    m_backToLogin
        = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Voltar ao login"));

    QVBoxLayout *layout = column();
    layout->addWidget(m_name);
    layout->addSpacing(8);
    layout->addWidget(m_email);
    layout->addWidget(m_code);
    layout->addSpacing(16);
    layout->addWidget(m_submit);
    layout->addSpacing(8);
    layout->addWidget(m_otherEmail, 0, Qt::AlignHCenter);
    layout->addWidget(m_resend, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(m_status);
    layout->addSpacing(8);
    layout->addWidget(m_backToLogin, 0, Qt::AlignHCenter);

    connect(m_submit, &MaterialButton::clicked, this, &SignUpPage::onSubmitClicked);
    connect(m_name, &TextField::returnPressed, this, [this] { m_email->lineEdit()->setFocus(); });
    connect(m_email, &TextField::returnPressed, this, &SignUpPage::onSubmitClicked);
    connect(m_code, &TextField::returnPressed, this, &SignUpPage::onSubmitClicked);
    connect(m_otherEmail, &MaterialButton::clicked, this, &SignUpPage::useOtherEmail);
    connect(m_resend, &MaterialButton::clicked, this, &SignUpPage::onResendClicked);
    connect(m_backToLogin, &MaterialButton::clicked, this, [this] { finish(); });
    connect(m_resendController.get(), &ResendCodeController::changed, this,
            &SignUpPage::updateResendButton);

    showStep(Step::Details);
}

SignUpPage::~SignUpPage() = default;

QString SignUpPage::statusMessage() const
{
    return m_status->message();
}

bool SignUpPage::statusIsError() const
{
    return m_status->isError();
}

bool SignUpPage::validate()
{
    if (m_step == Step::Code)
        return AccessRules::apply(m_code, AccessRules::codeError(m_code->text()));
    const bool nameOk = AccessRules::apply(m_name, AccessRules::nameError(m_name->text()));
    const bool emailOk = AccessRules::apply(m_email, AccessRules::emailError(m_email->text()));
    return nameOk && emailOk;
}

void SignUpPage::onSubmitClicked()
{
    if (!m_busy)
        submit();
}

QCoro::Task<void> SignUpPage::submit()
{
    if (!validate())
        co_return;
    QPointer<SignUpPage> self(this);
    setBusy(true);
    m_status->clearMessage();
    try {
        if (m_step == Step::Details)
            co_await requestCode();
        else
            co_await confirmCode();
    } catch (...) {
        if (self)
            m_status->showMessage(mapError(std::current_exception()).message(), true);
    }
    if (!self)
        co_return;
    setBusy(false);
    emit submitFinished();
}

QJsonObject SignUpPage::accountData() const
{
    return {{QStringLiteral("name"), m_name->text().trimmed()},
            {QStringLiteral("new_account"), true}};
}

QCoro::Task<void> SignUpPage::requestCode()
{
    QPointer<SignUpPage> self(this);
    const QString email = m_email->text().trimmed();
    co_await m_auth.requestOtp(email, true, accountData());
    if (!self)
        co_return;
    showStep(Step::Code);
    m_resendController->notifySent();
    m_status->showMessage(QStringLiteral("Código enviado para %1.").arg(email), false);
}

QCoro::Task<void> SignUpPage::confirmCode()
{
    QPointer<SignUpPage> self(this);
    const QString email = m_email->text().trimmed();
    const QString code = m_code->text().trimmed();
    const QJsonObject account = accountData();
    co_await m_auth.verifyOtp(email, code);
    try {
        // The code already signed the user in; the name is a courtesy for an account that
        // existed before, and its failure must not stop the sign-up.
        co_await m_auth.updateUserData(account);
    } catch (...) {
    }
    co_await m_sessions.load();
    if (self)
        finish();
}

void SignUpPage::onResendClicked()
{
    if (m_busy || m_resendController->secondsLeft() > 0)
        return;
    if (!m_resendController->claimResend()) {
        m_status->showMessage(ResendCodeController::blockedMessage(), true);
        return;
    }
    resend();
}

QCoro::Task<void> SignUpPage::resend()
{
    QPointer<SignUpPage> self(this);
    setBusy(true, false);
    const QString email = m_email->text().trimmed();
    const QJsonObject account = accountData();
    try {
        co_await m_auth.requestOtp(email, true, account);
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

void SignUpPage::useOtherEmail()
{
    if (m_busy)
        return;
    m_status->clearMessage();
    m_resendController->reset();
    m_code->setText(QString());
    showStep(Step::Details);
    // The address is what the user came back to change.
    m_email->lineEdit()->setFocus();
    m_email->lineEdit()->selectAll();
}

void SignUpPage::showStep(Step step)
{
    m_step = step;
    const bool details = step == Step::Details;
    if (details)
        setHeader(QStringLiteral("person_add"), QStringLiteral("Crie sua conta"),
                  QStringLiteral("Informe seus dados e receba um código de verificação por "
                                 "e-mail."));
    else
        setHeader(QStringLiteral("person_add"), QStringLiteral("Confirme o código"),
                  QStringLiteral("Digite o código de 6 dígitos enviado para %1.")
                      .arg(m_email->text().trimmed()));
    m_name->setVisible(details);
    m_email->setVisible(details);
    m_code->setVisible(!details);
    m_otherEmail->setVisible(!details);
    m_resend->setVisible(!details);
    m_submit->setText(details ? QStringLiteral("Enviar código") : QStringLiteral("Criar conta"));
    if (details)
        m_name->lineEdit()->setFocus();
    else
        m_code->lineEdit()->setFocus();
    updateResendButton();
}

void SignUpPage::setBusy(bool busy, bool onMainButton)
{
    m_busy = busy;
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_name, m_email, m_code, m_submit, m_otherEmail, m_backToLogin})
        control->setEnabled(!busy);
    m_submit->setBusy(busy && onMainButton);
    updateResendButton();
}

void SignUpPage::updateResendButton()
{
    m_resend->setText(m_resendController->buttonLabel());
    m_resend->setEnabled(!m_busy && m_resendController->secondsLeft() == 0);
}
