/*
 * Builds the forced new-password page: two password boxes whose visibility toggles together, the
 * status line, the inherited submit button and an "other account" button, all registered as busy
 * controls. Submitting checks both boxes with the new-password rule and then sets the password
 * through AuthRepository. The page shows nothing of its own after that call returns.
 */
#include "features/auth/force_password_page.h"

#include "features/auth/access_rules.h"
#include "shared/data/auth_repository.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

ForcePasswordPage::ForcePasswordPage(AuthRepository &auth, QWidget *parent)
    : AccessActionPage(QString(), 420, QStringLiteral("Salvar nova senha"), parent)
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
    m_otherAccount = new MaterialButton(MaterialButton::Variant::Text,
                                        QStringLiteral("Entrar com outra conta"));
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_password, m_confirmation, m_otherAccount})
        addBusyControl(control);

    QVBoxLayout *layout = column();
    layout->addWidget(m_password);
    layout->addSpacing(8);
    layout->addWidget(m_confirmation);
    layout->addSpacing(8);
    layout->addWidget(status());
    layout->addSpacing(16);
    layout->addWidget(submitButton());
    layout->addSpacing(8);
    layout->addWidget(m_otherAccount, 0, Qt::AlignHCenter);

    // Only Enter in the confirmation box submits. Enter in the first box just moves focus to the
    // confirmation, so the pair is never sent half typed.
    connect(m_confirmation, &TextField::returnPressed, this, &ForcePasswordPage::onSubmitClicked);
    connect(m_password, &TextField::returnPressed, this,
            [this] { m_confirmation->lineEdit()->setFocus(); });
    connect(m_otherAccount, &MaterialButton::clicked, this, [this] { signOut(m_auth); });
}

bool ForcePasswordPage::validate()
{
    return AccessRules::checkNewPassword(m_password, m_confirmation);
}

QCoro::Task<void> ForcePasswordPage::runSubmit()
{
    // A success usually replaces this page: the metadata change moves the gate on.
    const QString password = m_password->text();
    co_await m_auth.setPassword(password);
}
