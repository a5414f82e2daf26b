#include "features/auth/email_code_page.h"

#include "app/theme/app_colors.h"
#include "features/auth/access_rules.h"
#include "features/auth/resend_code_controller.h"
#include "features/auth/status_message.h"
#include "shared/errors/map_error.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>

EmailCodePage::EmailCodePage(const QString &appBarTitle, std::unique_ptr<SecondTicker> ticker,
                             QWidget *parent)
    : AccessFormPage(appBarTitle, 420, parent)
    , m_resendController(std::make_unique<ResendCodeController>(
          ticker ? std::move(ticker) : SecondTicker::create()))
{
    m_email = new TextField(QStringLiteral("E-mail"));
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_code = new TextField(QStringLiteral("Código de acesso"));
    AccessRules::configureCodeField(m_code->lineEdit());
    m_status = new StatusMessage(AppColors::primary);
    m_submit = new MaterialButton(MaterialButton::Variant::Filled);
    m_submit->setMinimumHeight(48);
    m_resend = new MaterialButton(MaterialButton::Variant::Text);
    m_otherEmail
        = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Usar outro e-mail"));
    m_busyControls = {m_email, m_code, m_submit, m_otherEmail};

    connect(m_submit, &MaterialButton::clicked, this, &EmailCodePage::onSubmitClicked);
    connect(m_email, &TextField::returnPressed, this, &EmailCodePage::onSubmitClicked);
    connect(m_code, &TextField::returnPressed, this, &EmailCodePage::onSubmitClicked);
    connect(m_resend, &MaterialButton::clicked, this, &EmailCodePage::onResendClicked);
    connect(m_otherEmail, &MaterialButton::clicked, this, &EmailCodePage::useOtherEmail);
    connect(m_resendController.get(), &ResendCodeController::changed, this,
            &EmailCodePage::updateResendButton);
}

EmailCodePage::~EmailCodePage() = default;

QString EmailCodePage::statusMessage() const
{
    return m_status->message();
}

bool EmailCodePage::statusIsError() const
{
    return m_status->isError();
}

QString EmailCodePage::email() const
{
    return m_email->text().trimmed();
}

void EmailCodePage::addBusyControl(QWidget *control)
{
    m_busyControls.append(control);
}

void EmailCodePage::onSubmitClicked()
{
    if (!m_busy)
        submit();
}

QCoro::Task<void> EmailCodePage::submit()
{
    if (!validate())
        co_return;
    QPointer<EmailCodePage> self(this);
    setBusy(true, true);
    m_status->clearMessage();
    try {
        co_await runStep();
    } catch (...) {
        if (self)
            m_status->showMessage(mapError(std::current_exception()).message(), true);
    }
    // A step may close the page (a confirmed sign-up).
    if (!self)
        co_return;
    setBusy(false, true);
    emit submitFinished();
}

void EmailCodePage::codeSent()
{
    m_resendController->notifySent();
    m_status->showMessage(QStringLiteral("Código enviado para %1.").arg(email()), false);
}

void EmailCodePage::onResendClicked()
{
    if (m_busy || m_resendController->secondsLeft() > 0)
        return;
    if (!m_resendController->claimResend()) {
        m_status->showMessage(ResendCodeController::blockedMessage(), true);
        return;
    }
    resend();
}

QCoro::Task<void> EmailCodePage::resend()
{
    QPointer<EmailCodePage> self(this);
    setBusy(true, false);
    try {
        co_await sendCode();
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

void EmailCodePage::useOtherEmail()
{
    if (m_busy)
        return;
    m_status->clearMessage();
    m_resendController->reset();
    m_code->setText(QString());
    showEmailStep();
    // The address is what the user came back to change.
    m_email->lineEdit()->setFocus();
    m_email->lineEdit()->selectAll();
}

void EmailCodePage::setBusy(bool busy, bool onMainButton)
{
    m_busy = busy;
    for (QWidget *control : std::as_const(m_busyControls))
        control->setEnabled(!busy);
    m_submit->setBusy(busy && onMainButton);
    updateResendButton();
}

void EmailCodePage::updateResendButton()
{
    m_resend->setText(m_resendController->buttonLabel());
    m_resend->setEnabled(!m_busy && m_resendController->secondsLeft() == 0);
}
