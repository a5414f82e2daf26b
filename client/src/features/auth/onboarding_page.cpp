/*
 * Builds the final onboarding form: a new password and its confirmation, the user's name, and an
 * organization name. A button signs out to use another account. validate runs the shared access
 * rules on every field. runSubmit creates the organization, sets the password and reloads the
 * session, in that order. Busy handling, the status line and the submit button come from the
 * AccessActionPage base.
 */
#include "features/auth/onboarding_page.h"

#include "features/auth/access_rules.h"
#include "shared/data/auth_repository.h"
#include "shared/data/session_repository.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Prefills the name from the signed-in user's metadata entry "name", trimmed. It is empty when no
// user is signed in or the entry is absent.
QString metadataName(const AuthRepository &auth)
{
    const std::optional<AuthUser> user = auth.currentUser();
    return user ? user->userMetadata().value(QStringLiteral("name")).toString().trimmed()
                : QString();
}

} // namespace

OnboardingPage::OnboardingPage(AuthRepository &auth, SessionProvider &sessions, QWidget *parent)
    : AccessActionPage(QString(), 440, QStringLiteral("Criar organização e entrar"), parent)
    , m_auth(auth)
    , m_sessions(sessions)
{
    setHeader(QStringLiteral("rocket_launch"), QStringLiteral("Bem-vindo ao Vendimo"),
              QStringLiteral("Últimos passos: defina sua senha e crie a sua organização."));

    m_password = new TextField(QStringLiteral("Senha"));
    m_password->setPasswordMode(true);
    m_confirmation = new TextField(QStringLiteral("Confirmar senha"));
    m_confirmation->setPasswordMode(true);
    // The two password fields are linked so that revealing one reveals the other.
    AccessRules::linkPasswordVisibility(m_password, m_confirmation);
    m_name = new TextField(QStringLiteral("Seu nome"));
    m_name->setText(metadataName(auth));
    m_organization = new TextField(QStringLiteral("Nome da organização"));
    m_otherAccount = new MaterialButton(MaterialButton::Variant::Text,
                                        QStringLiteral("Entrar com outra conta"));

    QVBoxLayout *layout = column();
    for (TextField *field : {m_password, m_confirmation, m_name, m_organization}) {
        addBusyControl(field);
        layout->addWidget(field);
        layout->addSpacing(8);
    }
    addBusyControl(m_otherAccount);
    layout->addWidget(status());
    layout->addSpacing(16);
    layout->addWidget(submitButton());
    layout->addSpacing(8);
    layout->addWidget(m_otherAccount, 0, Qt::AlignHCenter);

    // Return moves through the fields in order: password, confirmation, name, organization. On the
    // last field it submits, just as the button does.
    connect(m_password, &TextField::returnPressed, this,
            [this] { m_confirmation->lineEdit()->setFocus(); });
    connect(m_confirmation, &TextField::returnPressed, this,
            [this] { m_name->lineEdit()->setFocus(); });
    connect(m_name, &TextField::returnPressed, this,
            [this] { m_organization->lineEdit()->setFocus(); });
    connect(m_organization, &TextField::returnPressed, this, &OnboardingPage::onSubmitClicked);
    // Signing out here relies on the base page's signOut with this page's auth repository.
    connect(m_otherAccount, &MaterialButton::clicked, this, [this] { signOut(m_auth); });
}

bool OnboardingPage::validate()
{
    // All three checks run before they are combined, with no short-circuit, so every invalid field
    // shows its error at once.
    const bool passwordOk = AccessRules::checkNewPassword(m_password, m_confirmation);
    const bool nameOk = AccessRules::apply(m_name, AccessRules::nameError(m_name->text()));
    const bool organizationOk = AccessRules::apply(
        m_organization, AccessRules::organizationNameError(m_organization->text()));
    return passwordOk && nameOk && organizationOk;
}

QCoro::Task<void> OnboardingPage::runSubmit()
{
    // A loaded session usually replaces this page before the last call returns.
    const QString organization = m_organization->text().trimmed();
    const QString name = m_name->text().trimmed();
    // The password is taken untrimmed; the name and organization are trimmed.
    const QString password = m_password->text();
    // The organization is created with the user's name first and the password set second. The
    // session is reloaded last, so the new session reflects both calls. A throw from any call
    // skips the calls after it.
    co_await m_sessions.repository().createOwnOrganization(organization, name);
    co_await m_auth.setPassword(password);
    co_await m_sessions.load();
}
