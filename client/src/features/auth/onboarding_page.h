#pragma once

#include "features/auth/access_form_page.h"

#include <QCoroTask>

class AuthRepository;
class MaterialButton;
class SessionProvider;
class StatusMessage;
class TextField;

// The last steps of a newcomer without invitation, shown by the access gate: a password, the
// user's name and a new organization, of which the user becomes the principal administrator.
// A retry after a failure repeats every call; creating the organization again for the same
// owner is harmless.
class OnboardingPage : public AccessFormPage
{
    Q_OBJECT

public:
    OnboardingPage(AuthRepository &auth, SessionProvider &sessions, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    QString statusMessage() const;

    TextField *passwordField() const { return m_password; }
    TextField *confirmationField() const { return m_confirmation; }
    TextField *nameField() const { return m_name; }
    TextField *organizationField() const { return m_organization; }
    MaterialButton *submitButton() const { return m_submit; }
    MaterialButton *otherAccountButton() const { return m_otherAccount; }

    bool validate();
    // Never throws.
    QCoro::Task<void> submit();

signals:
    void submitFinished();

private:
    void onSubmitClicked();
    QCoro::Task<void> signOut();
    void setBusy(bool busy);

    AuthRepository &m_auth;
    SessionProvider &m_sessions;
    bool m_busy = false;
    TextField *m_password = nullptr;
    TextField *m_confirmation = nullptr;
    TextField *m_name = nullptr;
    TextField *m_organization = nullptr;
    StatusMessage *m_status = nullptr;
    MaterialButton *m_submit = nullptr;
    MaterialButton *m_otherAccount = nullptr;
};
