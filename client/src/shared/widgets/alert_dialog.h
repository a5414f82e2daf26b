#pragma once

#include "shared/widgets/material_dialog.h"

#include <qcoro/qcorotask.h>

// Message and yes/no dialogs with the program's Portuguese buttons.
//
//     if (!co_await AlertDialog::confirm(this, "Excluir produto?", "Esta ação não pode ser desfeita.",
//                                        "Excluir", true))
//         co_return;
class AlertDialog : public MaterialDialog
{
    Q_OBJECT

public:
    AlertDialog(QWidget *context, const QString &title, const QString &message);

    // One "OK" button; finishes when it is pressed or the dialog is dismissed.
    static QCoro::Task<> inform(QWidget *context, QString title, QString message,
                                QString okText = QStringLiteral("OK"));
    // "Cancelar" and `confirmText`; true only for the confirm button. A destructive confirm
    // is a filled button in the error colour.
    static QCoro::Task<bool> confirm(QWidget *context, QString title, QString message,
                                     QString confirmText = QStringLiteral("Confirmar"),
                                     bool destructive = false,
                                     QString cancelText = QStringLiteral("Cancelar"));
};
