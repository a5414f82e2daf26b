#pragma once

#include "features/auth/access_action_page.h"

class AuthRepository;
class TextField;

// Shown by the access gate while the user's metadata asks for a new password (a temporary one
// was given). Saving clears that mark; the authentication event that follows moves the gate
// on, so the page itself does nothing after a success.
class ForcePasswordPage : public AccessActionPage
{
    Q_OBJECT

public:
    explicit ForcePasswordPage(AuthRepository &auth, QWidget *parent = nullptr);

    TextField *passwordField() const { return m_password; }
    TextField *confirmationField() const { return m_confirmation; }
    MaterialButton *otherAccountButton() const { return m_otherAccount; }

    bool validate() override;

protected:
    QCoro::Task<void> runSubmit() override;

private:
    AuthRepository &m_auth;
    TextField *m_password = nullptr;
    TextField *m_confirmation = nullptr;
    MaterialButton *m_otherAccount = nullptr;
};
