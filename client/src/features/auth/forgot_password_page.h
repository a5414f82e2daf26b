#pragma once

#include "features/auth/access_form_page.h"
#include "features/auth/second_ticker.h"

#include <QCoroTask>

#include <memory>

class AuthRepository;
class MaterialButton;
class ResendCodeController;
class StatusMessage;
class TextField;

// Password recovery in four steps: the e-mail, the code sent to it (which signs the user in for
// the moment), the new password, and the confirmation. However the page is left, a user still
// signed in by the code is signed out first, so an abandoned recovery never leaves a session.
// No account is ever created here.
class ForgotPasswordPage : public AccessFormPage
{
    Q_OBJECT

public:
    enum class Step { Email, Code, NewPassword, Done };

    explicit ForgotPasswordPage(AuthRepository &auth,
                                std::unique_ptr<SecondTicker> ticker = nullptr,
                                QWidget *parent = nullptr);
    ~ForgotPasswordPage() override;

    Step step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    QString statusMessage() const;
    bool statusIsError() const;

    TextField *emailField() const { return m_email; }
    TextField *codeField() const { return m_code; }
    TextField *passwordField() const { return m_password; }
    MaterialButton *submitButton() const { return m_submit; }
    MaterialButton *resendButton() const { return m_resend; }
    MaterialButton *otherEmailButton() const { return m_otherEmail; }
    MaterialButton *cancelButton() const { return m_cancel; }
    ResendCodeController &resendController() const { return *m_resendController; }

    bool validate();
    // Never throw.
    QCoro::Task<void> submit();
    QCoro::Task<void> resend();
    // Signs out a user the code signed in, then closes the page.
    QCoro::Task<void> leave();

    QCoro::Task<bool> canClose() override;

signals:
    void submitFinished();
    void resendFinished();

private:
    QCoro::Task<void> runStep();
    QCoro::Task<void> signOutIfSignedIn();
    void onSubmitClicked();
    void onResendClicked();
    void useOtherEmail();
    void showStep(Step step);
    void setBusy(bool busy, bool onMainButton = true);
    void updateResendButton();

    AuthRepository &m_auth;
    std::unique_ptr<ResendCodeController> m_resendController;
    Step m_step = Step::Email;
    bool m_busy = false;
    bool m_leaving = false;
    TextField *m_email = nullptr;
    TextField *m_code = nullptr;
    TextField *m_password = nullptr;
    StatusMessage *m_status = nullptr;
    MaterialButton *m_submit = nullptr;
    MaterialButton *m_resend = nullptr;
    MaterialButton *m_otherEmail = nullptr;
    MaterialButton *m_cancel = nullptr;
};
