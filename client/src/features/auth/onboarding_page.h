#pragma once

#include "features/auth/access_action_page.h"

class AuthRepository;
class SessionProvider;
class TextField;

// The last steps of a newcomer without invitation, shown by the access gate: a password, the
// user's name and a new organization, of which the user becomes the principal administrator.
// A retry after a failure repeats every call; creating the organization again for the same
// owner is harmless.
class OnboardingPage : public AccessActionPage
{
    Q_OBJECT

public:
    OnboardingPage(AuthRepository &auth, SessionProvider &sessions, QWidget *parent = nullptr);

    TextField *passwordField() const { return m_password; }
    TextField *confirmationField() const { return m_confirmation; }
    TextField *nameField() const { return m_name; }
    TextField *organizationField() const { return m_organization; }
    MaterialButton *otherAccountButton() const { return m_otherAccount; }

    bool validate() override;

protected:
    QCoro::Task<void> runSubmit() override;

private:
    AuthRepository &m_auth;
    SessionProvider &m_sessions;
    TextField *m_password = nullptr;
    TextField *m_confirmation = nullptr;
    TextField *m_name = nullptr;
    TextField *m_organization = nullptr;
    MaterialButton *m_otherAccount = nullptr;
};
