#pragma once

#include "features/auth/access_form_page.h"
#include "features/auth/second_ticker.h"

#include <QCoroTask>

#include <memory>

class MaterialButton;
class ResendCodeController;
class StatusMessage;
class TextField;

// What the pages that send an e-mail code share (sign-up and recovery): the e-mail and code
// boxes, the main button and its busy state, the resend button with its limits, "Usar outro
// e-mail" and the status line. A page adds its own fields and lays the pieces out; it says how
// to check and run its current step and how to send the code again.
class EmailCodePage : public AccessFormPage
{
    Q_OBJECT

public:
    ~EmailCodePage() override;

    bool isBusy() const { return m_busy; }
    QString statusMessage() const;
    bool statusIsError() const;

    TextField *emailField() const { return m_email; }
    TextField *codeField() const { return m_code; }
    MaterialButton *submitButton() const { return m_submit; }
    MaterialButton *resendButton() const { return m_resend; }
    MaterialButton *otherEmailButton() const { return m_otherEmail; }
    ResendCodeController &resendController() const { return *m_resendController; }

    // Marks the current step's invalid fields; true when they pass.
    virtual bool validate() = 0;
    // The main button: validate, then the current step; never throws.
    QCoro::Task<void> submit();
    // The resend button, once its count is over; never throws.
    QCoro::Task<void> resend();

signals:
    void submitFinished();
    void resendFinished();

protected:
    EmailCodePage(const QString &appBarTitle, std::unique_ptr<SecondTicker> ticker,
                  QWidget *parent);

    // The current step's backend calls; a failure is shown under the form.
    virtual QCoro::Task<void> runStep() = 0;
    // Sends a code to the address in the e-mail box, for the first time or again.
    virtual QCoro::Task<void> sendCode() = 0;
    // Back to the e-mail step, for "Usar outro e-mail".
    virtual void showEmailStep() = 0;
    // The page's own controls, disabled with the shared ones while busy.
    void addBusyControl(QWidget *control);

    StatusMessage *status() const { return m_status; }
    QString email() const;
    // The code went out: the resend count starts and the user is told where.
    void codeSent();
    void updateResendButton();
    virtual void onSubmitClicked();

private:
    void onResendClicked();
    void useOtherEmail();
    // The main button shows the progress for its own action, not for a resend.
    void setBusy(bool busy, bool onMainButton);

    std::unique_ptr<ResendCodeController> m_resendController;
    QList<QWidget *> m_busyControls;
    bool m_busy = false;
    TextField *m_email = nullptr;
    TextField *m_code = nullptr;
    StatusMessage *m_status = nullptr;
    MaterialButton *m_submit = nullptr;
    MaterialButton *m_resend = nullptr;
    MaterialButton *m_otherEmail = nullptr;
};
