#pragma once

#include "features/auth/access_form_page.h"
#include "features/auth/second_ticker.h"

#include <QCoroTask>
#include <QJsonObject>

#include <memory>

class AuthRepository;
class MaterialButton;
class ResendCodeController;
class SessionProvider;
class StatusMessage;
class TextField;

// Creates an account without a password, pushed over the sign-in page: the name and e-mail,
// then the 6-digit code from the e-mail, which signs the user in. The access gate then joins a
// pending invitation or sends the newcomer to onboarding; this page closes itself.
class SignUpPage : public AccessFormPage
{
    Q_OBJECT

public:
    enum class Step { Details, Code };

    SignUpPage(AuthRepository &auth, SessionProvider &sessions,
               std::unique_ptr<SecondTicker> ticker = nullptr, QWidget *parent = nullptr);
    ~SignUpPage() override;

    Step step() const { return m_step; }
    bool isBusy() const { return m_busy; }
    QString statusMessage() const;
    bool statusIsError() const;

    TextField *nameField() const { return m_name; }
    TextField *emailField() const { return m_email; }
    TextField *codeField() const { return m_code; }
    MaterialButton *submitButton() const { return m_submit; }
    MaterialButton *otherEmailButton() const { return m_otherEmail; }
    MaterialButton *resendButton() const { return m_resend; }
    MaterialButton *backToLoginButton() const { return m_backToLogin; }
    ResendCodeController &resendController() const { return *m_resendController; }

    bool validate();
    // Never throw.
    QCoro::Task<void> submit();
    QCoro::Task<void> resend();

signals:
    void submitFinished();
    void resendFinished();

private:
    QCoro::Task<void> requestCode();
    QCoro::Task<void> confirmCode();
    QJsonObject accountData() const;
    void onSubmitClicked();
    void onResendClicked();
    void useOtherEmail();
    void showStep(Step step);
    // The main button shows the progress for its own action, not for a resend.
    void setBusy(bool busy, bool onMainButton = true);
    void updateResendButton();

    AuthRepository &m_auth;
    SessionProvider &m_sessions;
    std::unique_ptr<ResendCodeController> m_resendController;
    Step m_step = Step::Details;
    bool m_busy = false;
    TextField *m_name = nullptr;
    TextField *m_email = nullptr;
    TextField *m_code = nullptr;
    StatusMessage *m_status = nullptr;
    MaterialButton *m_submit = nullptr;
    MaterialButton *m_otherEmail = nullptr;
    MaterialButton *m_resend = nullptr;
    MaterialButton *m_backToLogin = nullptr;
};
