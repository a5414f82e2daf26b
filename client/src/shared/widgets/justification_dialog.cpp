/*
 * Builds a dialog that asks for a required reason and returns it through a coroutine. The
 * constructor lays out the message, a two-line field, a back action and a confirm button. Both the
 * confirm button and Return in the field go through confirm(), which closes the dialog only when
 * the trimmed reason is long enough. ask() creates the dialog, awaits open() and turns an invalid
 * answer into nullopt.
 */
#include "shared/widgets/justification_dialog.h"

#include "shared/widgets/text_field.h"

#include <QTimer>

#include <algorithm>

JustificationDialog::JustificationDialog(QWidget *context, const QString &title,
                                         const QString &message, const QString &confirmText)
    : MaterialDialog(context, title)
{
    setMessage(message);
    m_reason = new TextField(QStringLiteral("Motivo (obrigatório)"));
    m_reason->setLineCount(2);
    setContent(m_reason);
    // The back action answers with an invalid QVariant, which ask() reads as no reason.
    addAction(QStringLiteral("Voltar"), QVariant());
    m_confirm = addButton(confirmText, MaterialButton::Variant::Filled);
    connect(m_confirm, &MaterialButton::clicked, this, &JustificationDialog::confirm);
    connect(m_reason, &TextField::returnPressed, this, &JustificationDialog::confirm);
    // The focus call waits for the event loop, so it runs after construction and after the open()
    // that follows it.
    QTimer::singleShot(0, m_reason, [field = m_reason] { field->setFocus(); });
}

void JustificationDialog::confirm()
{
    const QString reason = m_reason->text().trimmed();
    // std::max keeps at least one character required, even after setMinimumLength(0) or a negative
    // length; "   " trims to "" (size 0 < 1), so the dialog stays open.
    if (reason.size() < std::max(m_minimumLength, 1)) {
        m_reason->setFocus();
        return;
    }
    // The trimmed reason becomes the answer that open() yields to ask().
    done(reason);
}

QCoro::Task<std::optional<QString>> JustificationDialog::ask(QWidget *context, QString title,
                                                             QString message, QString confirmText)
{
    auto *dialog = new JustificationDialog(context, title, message, confirmText);
    const QVariant answer = co_await dialog->open();
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}
