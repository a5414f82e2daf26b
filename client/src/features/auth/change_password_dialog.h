#pragma once

#include "shared/widgets/material_dialog.h"

#include <QCoroTask>

class AuthRepository;
class FormAction;
class StatusMessage;
class TextField;

// "Alterar senha", opened from the profile: a new password typed twice. A failure stays in the
// dialog's error line so the user can try again; the dialog cannot be dismissed while saving.
class ChangePasswordDialog : public MaterialDialog
{
    Q_OBJECT

public:
    ChangePasswordDialog(QWidget *context, AuthRepository &auth);

    // True when the password was changed.
    static QCoro::Task<bool> show(QWidget *context, AuthRepository &auth);

    TextField *passwordField() const { return m_password; }
    TextField *confirmationField() const { return m_confirmation; }
    MaterialButton *saveButton() const { return m_save; }
    MaterialButton *cancelButton() const { return m_cancel; }
    QString errorMessage() const;
    bool isBusy() const;

    bool validate();
    // Never throws.
    QCoro::Task<void> save();

signals:
    void saveFinished();

private:
    QCoro::Task<void> changePassword(QString password);

    AuthRepository &m_auth;
    TextField *m_password = nullptr;
    TextField *m_confirmation = nullptr;
    StatusMessage *m_error = nullptr;
    MaterialButton *m_cancel = nullptr;
    MaterialButton *m_save = nullptr;
    FormAction *m_action = nullptr;
};
