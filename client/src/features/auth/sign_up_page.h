#pragma once

#include "features/auth/email_code_page.h"

#include <QJsonObject>

class AuthRepository;
class SessionProvider;

// Creates an account without a password, pushed over the sign-in page: the name and e-mail,
// then the 6-digit code from the e-mail, which signs the user in. The access gate then joins a
// pending invitation or sends the newcomer to onboarding; this page closes itself.
class SignUpPage : public EmailCodePage
{
    Q_OBJECT

public:
    enum class Step { Details, Code };

    SignUpPage(AuthRepository &auth, SessionProvider &sessions,
               std::unique_ptr<SecondTicker> ticker = nullptr, QWidget *parent = nullptr);

    Step step() const { return m_step; }
    TextField *nameField() const { return m_name; }
    MaterialButton *backToLoginButton() const { return m_backToLogin; }

    bool validate() override;

protected:
    QCoro::Task<void> runSubmit() override;
    QCoro::Task<void> sendCode() override;
    void showEmailStep() override;

private:
    QCoro::Task<void> confirmCode();
    QJsonObject accountData() const;
    void showStep(Step step);

    AuthRepository &m_auth;
    SessionProvider &m_sessions;
    Step m_step = Step::Details;
    TextField *m_name = nullptr;
    MaterialButton *m_backToLogin = nullptr;
};
