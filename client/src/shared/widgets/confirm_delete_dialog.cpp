/*
 * Implements the type-to-confirm deletion dialog. "Excluir" is enabled only while the field's text
 * passes deleteConfirmationMatches, and a click checks again before finishing with true.
 * showConfirmDelete builds the dialog and awaits its result.
 */
#include "shared/widgets/confirm_delete_dialog.h"

#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QTimer>

bool deleteConfirmationMatches(const QString &typed, const QString &name)
{
    // "  Conta " matches "conta", but "minha  conta" (two spaces) does not match "minha conta".
    return typed.trimmed().toLower() == name.trimmed().toLower();
}

ConfirmDeleteDialog::ConfirmDeleteDialog(QWidget *context, const QString &title,
                                         const QString &message, const QString &name)
    : MaterialDialog(context, title)
    , m_name(name)
{
    setMessage(message);
    m_field = new TextField(QStringLiteral("Digite \"%1\" para confirmar").arg(name));
    setContent(m_field);
    // Cancelar finishes the dialog with false.
    addAction(QStringLiteral("Cancelar"), false);
    m_delete = addButton(QStringLiteral("Excluir"), MaterialButton::Variant::Filled);
    m_delete->setDestructive(true);
    m_delete->setEnabled(false);
    connect(m_field, &TextField::textChanged, this, [this](const QString &text) {
        m_delete->setEnabled(deleteConfirmationMatches(text, m_name));
    });
    connect(m_delete, &MaterialButton::clicked, this, [this] {
        // The click checks the typed text again instead of relying on the button's enabled state.
        if (deleteConfirmationMatches(m_field->text(), m_name))
            done(true);
    });
    // Deferred to the event loop so focus lands once the dialog is open; m_field is the context
    // object, so the call is dropped if the field is destroyed first.
    QTimer::singleShot(0, m_field, [field = m_field] { field->lineEdit()->setFocus(); });
}

QCoro::Task<bool> showConfirmDelete(QWidget *context, QString title, QString message, QString name)
{
    auto *dialog = new ConfirmDeleteDialog(context, title, message, name);
    const QVariant result = co_await dialog->open();
    // Esc, the scrim or a closing window give a null result: no deletion.
    co_return result.isValid() && result.toBool();
}
