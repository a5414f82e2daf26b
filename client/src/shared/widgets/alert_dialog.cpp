/*
 * Builds message and confirmation dialogs on MaterialDialog and awaits their answer through
 * open().
 */
#include "shared/widgets/alert_dialog.h"

AlertDialog::AlertDialog(QWidget *context, const QString &title, const QString &message)
    : MaterialDialog(context, title)
{
    setMessage(message);
}

QCoro::Task<> AlertDialog::inform(QWidget *context, QString title, QString message, QString okText)
{
    auto *dialog = new AlertDialog(context, title, message);
    dialog->addAction(okText, true);
    co_await dialog->open();
}

QCoro::Task<bool> AlertDialog::confirm(QWidget *context, QString title, QString message,
                                       QString confirmText, bool destructive, QString cancelText)
{
    auto *dialog = new AlertDialog(context, title, message);
    // The cancel action carries false and the confirm action true; whatever open() yields is
    // converted with QVariant::toBool.
    dialog->addAction(cancelText, false);
    MaterialButton *confirmButton = dialog->addAction(
        confirmText, true,
        destructive ? MaterialButton::Variant::Filled : MaterialButton::Variant::Text);
    // Destructive confirms are filled buttons drawn as destructive; other confirms stay text
    // buttons.
    confirmButton->setDestructive(destructive);
    const QVariant answer = co_await dialog->open();
    co_return answer.toBool();
}
