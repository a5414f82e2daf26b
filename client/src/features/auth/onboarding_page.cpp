#include "features/auth/onboarding_page.h"

#include "app/theme/app_colors.h"
#include "features/auth/access_rules.h"
#include "features/auth/status_message.h"
#include "shared/data/auth_repository.h"
#include "shared/data/session_repository.h"
#include "shared/errors/map_error.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString metadataName(const AuthRepository &auth)
{
    const std::optional<AuthUser> user = auth.currentUser();
    return user ? user->userMetadata().value(QStringLiteral("name")).toString().trimmed()
                : QString();
}

} // namespace

OnboardingPage::OnboardingPage(AuthRepository &auth, SessionProvider &sessions, QWidget *parent)
    : AccessFormPage(QString(), 440, parent)
    , m_auth(auth)
    , m_sessions(sessions)
{
    setHeader(QStringLiteral("rocket_launch"), QStringLiteral("Bem-vindo ao Vendimo"),
              QStringLiteral("Últimos passos: defina sua senha e crie a sua organização."));

    m_password = new TextField(QStringLiteral("Senha"));
    m_password->setPasswordMode(true);
    m_confirmation = new TextField(QStringLiteral("Confirmar senha"));
    m_confirmation->setPasswordMode(true);
    AccessRules::linkPasswordVisibility(m_password, m_confirmation);
    m_name = new TextField(QStringLiteral("Seu nome"));
    m_name->setText(metadataName(auth));
    m_organization = new TextField(QStringLiteral("Nome da organização"));
    m_status = new StatusMessage(AppColors::primary);
    m_submit = new MaterialButton(MaterialButton::Variant::Filled,
                                  QStringLiteral("Criar organização e entrar"));
    m_submit->setMinimumHeight(48);
    m_otherAccount = new MaterialButton(MaterialButton::Variant::Text,
                                        QStringLiteral("Entrar com outra conta"));

    QVBoxLayout *layout = column();
    for (TextField *field : {m_password, m_confirmation, m_name, m_organization}) {
        layout->addWidget(field);
        layout->addSpacing(8);
    }
    layout->addWidget(m_status);
    layout->addSpacing(16);
    layout->addWidget(m_submit);
    layout->addSpacing(8);
    layout->addWidget(m_otherAccount, 0, Qt::AlignHCenter);

    connect(m_password, &TextField::returnPressed, this,
            [this] { m_confirmation->lineEdit()->setFocus(); });
    connect(m_confirmation, &TextField::returnPressed, this,
            [this] { m_name->lineEdit()->setFocus(); });
    connect(m_name, &TextField::returnPressed, this,
            [this] { m_organization->lineEdit()->setFocus(); });
    connect(m_organization, &TextField::returnPressed, this, &OnboardingPage::onSubmitClicked);
    connect(m_submit, &MaterialButton::clicked, this, &OnboardingPage::onSubmitClicked);
    connect(m_otherAccount, &MaterialButton::clicked, this, [this] { signOut(); });
}

QString OnboardingPage::statusMessage() const
{
    return m_status->message();
}

bool OnboardingPage::validate()
{
    const QString password = m_password->text();
    const bool passwordOk = AccessRules::apply(m_password, AccessRules::passwordError(password));
    const bool confirmationOk = AccessRules::apply(
        m_confirmation, AccessRules::confirmationError(password, m_confirmation->text()));
    const bool nameOk = AccessRules::apply(m_name, AccessRules::nameError(m_name->text()));
    const bool organizationOk = AccessRules::apply(
        m_organization, AccessRules::organizationNameError(m_organization->text()));
    return passwordOk && confirmationOk && nameOk && organizationOk;
}

void OnboardingPage::onSubmitClicked()
{
    if (!m_busy)
        submit();
}

QCoro::Task<void> OnboardingPage::submit()
{
    if (!validate())
        co_return;
    QPointer<OnboardingPage> self(this);
    setBusy(true);
    m_status->clearMessage();
    const QString organization = m_organization->text().trimmed();
    const QString name = m_name->text().trimmed();
    const QString password = m_password->text();
    try {
        co_await m_sessions.repository().createOwnOrganization(organization, name);
        co_await m_auth.setPassword(password);
        co_await m_sessions.load();
    } catch (...) {
        if (self)
            m_status->showMessage(mapError(std::current_exception()).message(), true);
    }
    // A loaded session usually replaces this page before we get here.
    if (!self)
        co_return;
    setBusy(false);
    emit submitFinished();
}

QCoro::Task<void> OnboardingPage::signOut()
{
    QPointer<OnboardingPage> self(this);
    try {
        co_await m_auth.signOut();
    } catch (...) {
        if (self)
            m_status->showMessage(mapError(std::current_exception()).message(), true);
    }
}

void OnboardingPage::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_password, m_confirmation, m_name, m_organization, m_submit, m_otherAccount})
        control->setEnabled(!busy);
    m_submit->setBusy(busy);
}
