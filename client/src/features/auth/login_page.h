#pragma once

#include "features/auth/access_form_page.h"

class AuthRepository;
class LoginForm;
class SessionProvider;

// The sign-in page: the sign-in form in a centred, scrollable column at most 420 wide. It opens
// the recovery and sign-up pages the form asks for.
class LoginPage : public AccessFormPage
{
    Q_OBJECT

public:
    LoginPage(AuthRepository &auth, SessionProvider &sessions, QWidget *parent = nullptr);

    LoginForm *form() const { return m_form; }

private:
    void onForgotPassword();
    void onCreateAccount();

    AuthRepository &m_auth;
    SessionProvider &m_sessions;
    LoginForm *m_form = nullptr;
};
