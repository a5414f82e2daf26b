#pragma once

#include "features/auth/data/policy_addresses.h"

#include <QCoroTask>
#include <QWidget>

class AuthRepository;
class CheckBox;
class FormAction;
class MaterialButton;
class QLabel;
class StatusMessage;
class TextField;

// The sign-in form: e-mail and password, "Manter logado", "Lembrar meu e-mail", the inline
// status message, "Entrar" and the links to recovery, sign-up and the policies. It validates
// before any call and shows every failure under the boxes, never in a snack bar. A successful
// sign-in produces an authentication event; the access gate takes over from there.
class LoginForm : public QWidget
{
    Q_OBJECT

public:
    explicit LoginForm(AuthRepository &auth, QWidget *parent = nullptr);

    TextField *emailField() const { return m_email; }
    TextField *passwordField() const { return m_password; }
    CheckBox *keepLoggedInBox() const { return m_keepLoggedIn; }
    CheckBox *rememberEmailBox() const { return m_rememberEmail; }
    MaterialButton *submitButton() const { return m_submit; }
    MaterialButton *forgotPasswordButton() const { return m_forgot; }
    MaterialButton *createAccountButton() const { return m_createAccount; }
    QString statusMessage() const;
    bool isStatusError() const;
    bool isSubmitting() const;
    PolicyAddresses policyAddresses() const { return m_addresses; }

    // Marks the invalid fields with their messages; true when both are valid.
    bool validate();
    // The whole sign-in; never throws.
    QCoro::Task<void> submit();

signals:
    void forgotPasswordRequested();
    void createAccountRequested();
    // After a sign-in attempt ends, whatever its outcome.
    void submitFinished();

private:
    void onSubmitClicked();
    QCoro::Task<void> signIn(QString email, QString password);
    void openPolicy(const QString &which);
    QCoro::Task<void> loadPolicyAddresses();

    AuthRepository &m_auth;
    TextField *m_email = nullptr;
    TextField *m_password = nullptr;
    CheckBox *m_keepLoggedIn = nullptr;
    CheckBox *m_rememberEmail = nullptr;
    StatusMessage *m_status = nullptr;
    MaterialButton *m_submit = nullptr;
    MaterialButton *m_forgot = nullptr;
    MaterialButton *m_createAccount = nullptr;
    QLabel *m_links = nullptr;
    FormAction *m_action = nullptr;
    PolicyAddresses m_addresses = PolicyAddresses::builtIn();
};
