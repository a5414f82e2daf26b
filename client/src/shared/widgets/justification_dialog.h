#pragma once

#include "shared/widgets/material_dialog.h"

#include <qcoro/qcorotask.h>

#include <optional>

class TextField;

// Asks why a record is being reversed: a message, the required reason and the buttons "Voltar"
// and the confirm text. The confirm closes the dialog only once a reason is written, so a
// reversal never reaches the backend without one.
//
//     const std::optional<QString> reason = co_await JustificationDialog::ask(
//         this, "Estornar saída", "A saída de ... será estornada.", "Estornar");
class JustificationDialog : public MaterialDialog
{
    Q_OBJECT

public:
    JustificationDialog(QWidget *context, const QString &title, const QString &message,
                        const QString &confirmText);

    TextField *reasonField() const { return m_reason; }
    MaterialButton *confirmButton() const { return m_confirm; }

    // The fewest characters the trimmed reason must have for the confirm button to close the
    // dialog; 1 by default (anything but blanks).
    void setMinimumLength(int length) { m_minimumLength = length; }

    // The trimmed reason, or none when the person went back.
    static QCoro::Task<std::optional<QString>> ask(QWidget *context, QString title, QString message,
                                                   QString confirmText);

private:
    void confirm();

    TextField *m_reason = nullptr;
    MaterialButton *m_confirm = nullptr;
    int m_minimumLength = 1;
};
