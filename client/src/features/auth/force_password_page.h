#pragma once

#include "features/auth/access_form_page.h"

#include <QCoroTask>

class AuthRepository;
class MaterialButton;
class StatusMessage;
class TextField;

// Shown by the access gate while the user's metadata asks for a new password (a temporary one
// was given). Saving clears that mark; the authentication event that follows moves the gate
// on, so the page itself does nothing after a success.
class ForcePasswordPage : public AccessFormPage
{
    Q_OBJECT

public:
    explicit ForcePasswordPage(AuthRepository &auth, QWidget *parent = nullptr);

    TextField *passwordField() const { return m_password; }
    TextField *confirmationField() const { return m_confirmation; }
    MaterialButton *saveButton() const { return m_save; }
    MaterialButton *otherAccountButton() const { return m_otherAccount; }
    QString statusMessage() const;
    bool isBusy() const { return m_busy; }

    bool validate();
    // Never throws.
    QCoro::Task<void> submit();

signals:
    void submitFinished();

private:
    void onSaveClicked();
    void onOtherAccountClicked();
    QCoro::Task<void> signOut();
    void setBusy(bool busy);

    AuthRepository &m_auth;
    TextField *m_password = nullptr;
    TextField *m_confirmation = nullptr;
    StatusMessage *m_status = nullptr;
    MaterialButton *m_save = nullptr;
    MaterialButton *m_otherAccount = nullptr;
    bool m_busy = false;
};
