/*
 * Runs sign-up in two steps on top of EmailCodePage. In the Details step it asks for a name and an
 * e-mail address, then sends a code. In the Code step the code is verified, which signs the user
 * in; the name is then stored and the session reloaded. m_step drives validate, runSubmit and
 * which widgets showStep makes visible. The e-mail, code, resend and other-email controls and the
 * resend countdown come from the base class.
 */
#include "features/auth/sign_up_page.h"

#include "features/auth/access_rules.h"
#include "shared/data/auth_repository.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const QString icon = QStringLiteral("person_add");

} // namespace

SignUpPage::SignUpPage(AuthRepository &auth, SessionProvider &sessions,
                       std::unique_ptr<SecondTicker> ticker, QWidget *parent)
    : EmailCodePage(QStringLiteral("Criar conta"), std::move(ticker), parent)
    , m_auth(auth)
    , m_sessions(sessions)
{
    // An empty header is set first; showStep at the end of the constructor fills in the title and
    // subtitle for the first step.
    setHeader(icon, QString(), QString());
    m_name = new TextField(QStringLiteral("Seu nome"));
    m_backToLogin
        = new MaterialButton(MaterialButton::Variant::Text, QStringLiteral("Voltar ao login"));
    addBusyControl(m_name);
    addBusyControl(m_backToLogin);

    QVBoxLayout *layout = column();
    layout->addWidget(m_name);
    layout->addSpacing(8);
    layout->addWidget(emailField());
    layout->addWidget(codeField());
    layout->addSpacing(16);
    layout->addWidget(submitButton());
    layout->addSpacing(8);
    layout->addWidget(otherEmailButton(), 0, Qt::AlignHCenter);
    layout->addWidget(resendButton(), 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(status());
    layout->addSpacing(8);
    layout->addWidget(m_backToLogin, 0, Qt::AlignHCenter);

    connect(m_name, &TextField::returnPressed, this,
            [this] { emailField()->lineEdit()->setFocus(); });
    connect(m_backToLogin, &MaterialButton::clicked, this, [this] { finish(); });

    // The fields are already in the layout, so this can hide the code controls and set the focus.
    showStep(Step::Details);
}

bool SignUpPage::validate()
{
    // In the Code step only the code is checked. The name and e-mail fields are hidden then and
    // are no longer checked.
    if (m_step == Step::Code)
        return AccessRules::apply(codeField(), AccessRules::codeError(codeField()->text()));
    const bool nameOk = AccessRules::apply(m_name, AccessRules::nameError(m_name->text()));
    const bool emailOk
        = AccessRules::apply(emailField(), AccessRules::emailError(emailField()->text()));
    return nameOk && emailOk;
}

QJsonObject SignUpPage::accountData() const
{
    // The trimmed name, plus a new_account flag, is sent both with the code request and with the
    // later user-data update.
    return {{QStringLiteral("name"), m_name->text().trimmed()},
            {QStringLiteral("new_account"), true}};
}

QCoro::Task<void> SignUpPage::runSubmit()
{
    if (m_step == Step::Code) {
        co_await confirmCode();
        co_return;
    }
    QPointer<SignUpPage> self(this);
    co_await sendCode();
    // The page may have been closed while the code was being sent. In that case it is not switched
    // to the Code step.
    if (!self)
        co_return;
    showStep(Step::Code);
    // Switching to the Code step first puts the e-mail address into the header and focuses the
    // code field. codeSent then lets the base class react to the send.
    codeSent();
}

QCoro::Task<void> SignUpPage::sendCode()
{
    const QString address = email();
    const QJsonObject account = accountData();
    // An unknown address gets its account here, with the name in its metadata.
    co_await m_auth.requestOtp(address, true, account);
}

QCoro::Task<void> SignUpPage::confirmCode()
{
    QPointer<SignUpPage> self(this);
    const QString address = email();
    const QString code = codeField()->text().trimmed();
    const QJsonObject account = accountData();
    // A throw here ends the submit before the name update and the session reload.
    co_await m_auth.verifyOtp(address, code);
    try {
        // The code already signed the user in; the name is a courtesy for an account that
        // existed before, and its failure must not stop the sign-up.
        co_await m_auth.updateUserData(account);
    } catch (...) {
    }
    // The session is reloaded before the page closes, and finish is called only if the page still
    // exists after the awaits.
    co_await m_sessions.load();
    if (self)
        finish();
}

void SignUpPage::showEmailStep()
{
    showStep(Step::Details);
}

void SignUpPage::showStep(Step step)
{
    m_step = step;
    const bool details = step == Step::Details;
    if (details)
        setHeader(icon, QStringLiteral("Crie sua conta"),
                  QStringLiteral("Informe seus dados e receba um código de verificação por "
                                 "e-mail."));
    else
        setHeader(icon, QStringLiteral("Confirme o código"),
                  QStringLiteral("Digite o código de 6 dígitos enviado para %1.").arg(email()));
    m_name->setVisible(details);
    emailField()->setVisible(details);
    codeField()->setVisible(!details);
    otherEmailButton()->setVisible(!details);
    resendButton()->setVisible(!details);
    // The main button's label follows the step: it sends the code in Details and confirms the code
    // in Code.
    submitButton()->setText(details ? QStringLiteral("Enviar código")
                                    : QStringLiteral("Criar conta"));
    if (details)
        m_name->lineEdit()->setFocus();
    else
        codeField()->lineEdit()->setFocus();
    // Refreshes the resend control for the step just shown.
    updateResendButton();
}
