#pragma once

#include "shared/widgets/material_dialog.h"

#include <qcoro/qcorotask.h>

class TextField;

// True when the typed confirmation names what is deleted: both trimmed, case ignored; inner
// spaces must match exactly.
bool deleteConfirmationMatches(const QString &typed, const QString &name);

// A deletion the user confirms by typing the name of what goes: "Excluir" stays disabled until
// the typed text matches.
class ConfirmDeleteDialog : public MaterialDialog
{
    Q_OBJECT

public:
    ConfirmDeleteDialog(QWidget *context, const QString &title, const QString &message,
                        const QString &name);

    TextField *confirmationField() const { return m_field; }
    MaterialButton *deleteButton() const { return m_delete; }

private:
    QString m_name;
    TextField *m_field = nullptr;
    MaterialButton *m_delete = nullptr;
};

// Opens the dialog; true only when the user confirmed.
QCoro::Task<bool> showConfirmDelete(QWidget *context, QString title, QString message, QString name);
