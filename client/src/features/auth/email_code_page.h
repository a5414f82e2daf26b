#pragma once

#include "features/auth/access_action_page.h"
#include "features/auth/second_ticker.h"

#include <memory>

class ResendCodeController;
class TextField;

// What the pages that send an e-mail code share (sign-up and recovery): the e-mail and code
// boxes, the resend button with its limits and "Usar outro e-mail". A page adds its own fields
// and lays the pieces out; it says how to check and run its current step and how to send the
// code.
class EmailCodePage : public AccessActionPage
{
    Q_OBJECT

public:
    ~EmailCodePage() override;

    TextField *emailField() const { return m_email; }
    TextField *codeField() const { return m_code; }
    MaterialButton *resendButton() const { return m_resend; }
    MaterialButton *otherEmailButton() const { return m_otherEmail; }
    ResendCodeController &resendController() const { return *m_resendController; }

    // The resend button, once its count is over; never throws.
    QCoro::Task<void> resend();

signals:
    void resendFinished();

protected:
    EmailCodePage(const QString &appBarTitle, std::unique_ptr<SecondTicker> ticker,
                  QWidget *parent);

    // Sends a code to the address in the e-mail box, for the first time or again.
    virtual QCoro::Task<void> sendCode() = 0;
    // Back to the e-mail step, for "Usar outro e-mail".
    virtual void showEmailStep() = 0;

    QString email() const;
    // The code went out: the resend count starts and the user is told where.
    void codeSent();
    void updateResendButton();
    void busyChanged() override;

private:
    void onResendClicked();
    QCoro::Task<void> sendAgain();
    void useOtherEmail();

    std::unique_ptr<ResendCodeController> m_resendController;
    TextField *m_email = nullptr;
    TextField *m_code = nullptr;
    MaterialButton *m_resend = nullptr;
    MaterialButton *m_otherEmail = nullptr;
};
