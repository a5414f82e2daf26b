#pragma once

#include "shared/navigation/page.h"

class AuthRepository;
class LoginForm;

// The sign-in page: the sign-in form in a centred, scrollable column at most 420 wide. It opens
// the recovery and sign-up pages the form asks for.
class LoginPage : public Page
{
    Q_OBJECT

public:
    explicit LoginPage(AuthRepository &auth, QWidget *parent = nullptr);

    LoginForm *form() const { return m_form; }

private:
    void onForgotPassword();
    void onCreateAccount();

    LoginForm *m_form = nullptr;
};
