/*
 * The constructor builds the e-mail, code, resend and other-e-mail controls, registers most of
 * them as busy controls and wires them to their handlers. A ResendCodeController holds the
 * countdown and the resend limit. Both its changed signal and busyChanged refresh the resend
 * button. Resending runs the subclass's sendCode through runBusy. Each successful send calls
 * notifySent, which restarts the countdown.
 */
#include "features/auth/email_code_page.h"

#include "features/auth/access_rules.h"
#include "features/auth/resend_code_controller.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>

// A null ticker is replaced by SecondTicker::create(), so the controller always gets one.
EmailCodePage::EmailCodePage(const QString &appBarTitle, std::unique_ptr<SecondTicker> ticker,
                             QWidget *parent)
    : AccessActionPage(appBarTitle, 420, QString(), parent)
    , m_resendController(std::make_unique<ResendCodeController>(ticker ? std::move(ticker)
                                                                       : SecondTicker::create()))
{
    m_email = new TextField(QStringLiteral("E-mail"));
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_code = new TextField(QStringLiteral("Código de acesso"));
    AccessRules::configureCodeField(m_code->lineEdit());
    m_resend = new MaterialButton(MaterialButton::Variant::Text);
    m_otherEmail
        = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Usar outro e-mail"));
    // m_resend is left out because updateResendButton sets its enabled state from both the busy
    // state and the countdown.
    for (QWidget *control : std::initializer_list<QWidget *>{m_email, m_code, m_otherEmail})
        addBusyControl(control);

    connect(m_email, &TextField::returnPressed, this, &EmailCodePage::onSubmitClicked);
    connect(m_code, &TextField::returnPressed, this, &EmailCodePage::onSubmitClicked);
    connect(m_resend, &MaterialButton::clicked, this, &EmailCodePage::onResendClicked);
    connect(m_otherEmail, &MaterialButton::clicked, this, &EmailCodePage::useOtherEmail);
    connect(m_resendController.get(), &ResendCodeController::changed, this,
            &EmailCodePage::updateResendButton);
}

EmailCodePage::~EmailCodePage() = default;

QString EmailCodePage::email() const
{
    return m_email->text().trimmed();
}

void EmailCodePage::codeSent()
{
    m_resendController->notifySent();
    status()->showMessage(QStringLiteral("Código enviado para %1.").arg(email()), false);
}

void EmailCodePage::onResendClicked()
{
    // A click during a send or before the count reaches zero is ignored. claimResend then enforces
    // the resend limit, and a refusal shows the blocked message as an error without sending.
    if (isBusy() || m_resendController->secondsLeft() > 0)
        return;
    if (!m_resendController->claimResend()) {
        status()->showMessage(ResendCodeController::blockedMessage(), true);
        return;
    }
    resend();
}

QCoro::Task<void> EmailCodePage::resend()
{
    FormAction::Work work = [this] {
        return sendAgain();
    };
    if (co_await runBusy(std::move(work)))
        emit resendFinished();
}

QCoro::Task<void> EmailCodePage::sendAgain()
{
    // The page may be destroyed while sendCode is pending. The QPointer then reads null, so no
    // member is touched afterwards. If sendCode throws, the countdown and the code box stay as
    // they were.
    QPointer<EmailCodePage> self(this);
    co_await sendCode();
    if (!self)
        co_return;
    m_resendController->notifySent();
    // The code typed so far belonged to the previous e-mail.
    m_code->setText(QString());
    status()->showMessage(QStringLiteral("Novo código enviado."), false);
}

void EmailCodePage::useOtherEmail()
{
    if (isBusy())
        return;
    status()->clearMessage();
    m_resendController->reset();
    m_code->setText(QString());
    showEmailStep();
    // The address is what the user came back to change.
    m_email->lineEdit()->setFocus();
    m_email->lineEdit()->selectAll();
}

void EmailCodePage::busyChanged()
{
    updateResendButton();
}

void EmailCodePage::updateResendButton()
{
    m_resend->setText(m_resendController->buttonLabel());
    m_resend->setEnabled(!isBusy() && m_resendController->secondsLeft() == 0);
}
