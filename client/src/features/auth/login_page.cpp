/*
 * Builds the sign-in page around a LoginForm and turns the form's two requests into navigation.
 * The forgot-password request pushes a recovery page, and the create-account request pushes a
 * sign-up page that shares the same auth and session objects.
 */
#include "features/auth/login_page.h"

#include "features/auth/forgot_password_page.h"
#include "features/auth/login_form.h"
#include "features/auth/sign_up_page.h"
#include "shared/navigation/navigator.h"

#include <QVBoxLayout>

LoginPage::LoginPage(AuthRepository &auth, SessionProvider &sessions, QWidget *parent)
    : AccessFormPage(QString(), 420, parent)
    , m_auth(auth)
    , m_sessions(sessions)
{
    m_form = new LoginForm(auth);
    column()->addWidget(m_form);

    connect(m_form, &LoginForm::forgotPasswordRequested, this, &LoginPage::onForgotPassword);
    connect(m_form, &LoginForm::createAccountRequested, this, &LoginPage::onCreateAccount);
}

void LoginPage::onForgotPassword()
{
    // When no Navigator is found above this page, the request is silently ignored.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new ForgotPasswordPage(m_auth));
}

void LoginPage::onCreateAccount()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new SignUpPage(m_auth, m_sessions));
}
