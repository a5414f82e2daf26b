#pragma once

#include "features/auth/email_code_page.h"

class AuthRepository;

// Password recovery in four steps: the e-mail, the code sent to it (which signs the user in for
// the moment), the new password, and the confirmation. However the page is left, a user still
// signed in by the code is signed out first, so an abandoned recovery never leaves a session.
// No account is ever created here.
class ForgotPasswordPage : public EmailCodePage
{
    Q_OBJECT

public:
    enum class Step { Email, Code, NewPassword, Done };

    explicit ForgotPasswordPage(AuthRepository &auth,
                                std::unique_ptr<SecondTicker> ticker = nullptr,
                                QWidget *parent = nullptr);

    Step step() const { return m_step; }
    TextField *passwordField() const { return m_password; }
    MaterialButton *cancelButton() const { return m_cancel; }

    bool validate() override;
    // Signs out a user the code signed in, then closes the page.
    QCoro::Task<void> leave();
    QCoro::Task<bool> canClose() override;

protected:
    QCoro::Task<void> runSubmit() override;
    QCoro::Task<void> sendCode() override;
    void showEmailStep() override;
    void onSubmitClicked() override;

private:
    QCoro::Task<void> signOutIfSignedIn();
    void showStep(Step step);

    AuthRepository &m_auth;
    Step m_step = Step::Email;
    bool m_leaving = false;
    TextField *m_password = nullptr;
    MaterialButton *m_cancel = nullptr;
};
