#include "features/auth/force_password_page.h"

#include "app/theme/app_colors.h"
#include "features/auth/access_rules.h"
#include "features/auth/status_message.h"
#include "shared/data/auth_repository.h"
#include "shared/errors/map_error.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

ForcePasswordPage::ForcePasswordPage(AuthRepository &auth, QWidget *parent)
    : AccessFormPage(QString(), 420, parent)
    , m_auth(auth)
{
    setHeader(QStringLiteral("password"), QStringLiteral("Defina sua senha"),
              QStringLiteral("Você entrou com uma senha temporária. Escolha uma nova senha para "
                             "continuar (mínimo de 6 caracteres)."));

    m_password = new TextField(QStringLiteral("Nova senha"));
    m_password->setPasswordMode(true);
    m_confirmation = new TextField(QStringLiteral("Confirmar nova senha"));
    m_confirmation->setPasswordMode(true);
    AccessRules::linkPasswordVisibility(m_password, m_confirmation);
    m_status = new StatusMessage(AppColors::primary);
    m_save
        = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Salvar nova senha"));
    m_save->setMinimumHeight(48);
    m_otherAccount = new MaterialButton(MaterialButton::Variant::Text,
                                        QStringLiteral("Entrar com outra conta"));

    QVBoxLayout *layout = column();
    layout->addWidget(m_password);
    layout->addSpacing(8);
    layout->addWidget(m_confirmation);
    layout->addSpacing(8);
    layout->addWidget(m_status);
    layout->addSpacing(16);
    layout->addWidget(m_save);
    layout->addSpacing(8);
    layout->addWidget(m_otherAccount, 0, Qt::AlignHCenter);

    connect(m_save, &MaterialButton::clicked, this, &ForcePasswordPage::onSaveClicked);
    connect(m_confirmation, &TextField::returnPressed, this, &ForcePasswordPage::onSaveClicked);
    connect(m_password, &TextField::returnPressed, this,
            [this] { m_confirmation->lineEdit()->setFocus(); });
    connect(m_otherAccount, &MaterialButton::clicked, this,
            &ForcePasswordPage::onOtherAccountClicked);
}

QString ForcePasswordPage::statusMessage() const
{
    return m_status->message();
}

bool ForcePasswordPage::validate()
{
    const bool passwordOk
        = AccessRules::apply(m_password, AccessRules::passwordError(m_password->text()));
    const bool confirmationOk = AccessRules::apply(
        m_confirmation,
        AccessRules::confirmationError(m_password->text(), m_confirmation->text()));
    return passwordOk && confirmationOk;
}

void ForcePasswordPage::onSaveClicked()
{
    if (!m_busy)
        submit();
}

QCoro::Task<void> ForcePasswordPage::submit()
{
    if (!validate())
        co_return;
    QPointer<ForcePasswordPage> self(this);
    setBusy(true);
    m_status->clearMessage();
    const QString password = m_password->text();
    QString failure;
    try {
        co_await m_auth.setPassword(password);
    } catch (...) {
        failure = mapError(std::current_exception()).message();
    }
    // A success usually replaces this page before we get here.
    if (!self)
        co_return;
    m_status->showMessage(failure, true);
    setBusy(false);
    emit submitFinished();
}

void ForcePasswordPage::onOtherAccountClicked()
{
    signOut();
}

QCoro::Task<void> ForcePasswordPage::signOut()
{
    QPointer<ForcePasswordPage> self(this);
    try {
        co_await m_auth.signOut();
    } catch (...) {
        if (self)
            m_status->showMessage(mapError(std::current_exception()).message(), true);
    }
}

void ForcePasswordPage::setBusy(bool busy)
{
    m_busy = busy;
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_password, m_confirmation, m_save, m_otherAccount})
        control->setEnabled(!busy);
    m_save->setBusy(busy);
}
