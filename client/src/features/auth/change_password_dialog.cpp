#include "features/auth/change_password_dialog.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/auth/access_rules.h"
#include "shared/data/auth_repository.h"
#include "shared/errors/map_error.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int contentWidth = 420;

} // namespace

ChangePasswordDialog::ChangePasswordDialog(QWidget *context, AuthRepository &auth)
    : MaterialDialog(context, QStringLiteral("Alterar senha"))
    , m_auth(auth)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_password = new TextField(QStringLiteral("Nova senha"));
    m_password->setPasswordMode(true);
    m_confirmation = new TextField(QStringLiteral("Confirmar nova senha"));
    m_confirmation->setPasswordMode(true);
    AccessRules::linkPasswordVisibility(m_password, m_confirmation);
    m_error
        = makeTextLabel(QString(), TextStyle::BodyMedium, AppColors::error, LabelFlag::WordWrap);
    m_error->hide();
    layout->addWidget(m_password);
    layout->addWidget(m_confirmation);
    layout->addWidget(m_error);
    setContent(content);
    // The panel adds its own padding around the 420 of content.
    setPanelWidth(contentWidth + 48);

    m_cancel = addAction(QStringLiteral("Cancelar"), false);
    m_save = addButton(QStringLiteral("Salvar"));
    connect(m_save, &MaterialButton::clicked, this, [this] {
        if (!m_busy)
            save();
    });
    connect(m_confirmation, &TextField::returnPressed, m_save, &MaterialButton::click);
    connect(m_password, &TextField::returnPressed, this,
            [this] { m_confirmation->lineEdit()->setFocus(); });
}

QCoro::Task<bool> ChangePasswordDialog::show(QWidget *context, AuthRepository &auth)
{
    auto *dialog = new ChangePasswordDialog(context, auth);
    const QVariant changed = co_await dialog->open();
    co_return changed.toBool();
}

QString ChangePasswordDialog::errorMessage() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

bool ChangePasswordDialog::validate()
{
    return AccessRules::checkNewPassword(m_password, m_confirmation);
}

QCoro::Task<void> ChangePasswordDialog::save()
{
    if (!validate())
        co_return;
    QPointer<ChangePasswordDialog> self(this);
    setBusy(true);
    m_error->hide();
    const QString password = m_password->text();
    QString failure;
    try {
        co_await m_auth.setPassword(password);
    } catch (...) {
        failure = mapError(std::current_exception()).message();
    }
    if (!self)
        co_return;
    setBusy(false);
    if (failure.isEmpty()) {
        done(true);
    } else {
        m_error->setText(failure);
        m_error->show();
    }
    emit saveFinished();
}

void ChangePasswordDialog::setBusy(bool busy)
{
    m_busy = busy;
    setDismissible(!busy);
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_password, m_confirmation, m_cancel, m_save})
        control->setEnabled(!busy);
    m_save->setBusy(busy);
}
