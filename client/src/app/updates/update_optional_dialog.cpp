/*
 * Builds, opens and returns a MaterialDialog with a message, a dismiss action and, only when the
 * trimmed link is non-empty, a filled download button.
 */
#include "app/updates/update_optional_dialog.h"

#include "shared/services/app_policies.h"
#include "shared/widgets/material_dialog.h"

MaterialDialog *showUpdateOptionalDialog(QWidget *context, const QString &downloadLink)
{
    auto *dialog = new MaterialDialog(context, QStringLiteral("Nova versão disponível"));
    dialog->setMessage(QStringLiteral("Existe uma versão mais recente do Vendimo para Windows. "
                                      "Você pode continuar agora ou baixar a nova versão."));
    dialog->addAction(QStringLiteral("Continuar"), false);
    const QString link = downloadLink.trimmed();
    if (!link.isEmpty()) {
        MaterialButton *download = dialog->addButton(QStringLiteral("Baixar Nova Versão"),
                                                     MaterialButton::Variant::Filled);
        // The dialog is the connection's context, so the slot goes away with it; the dialog is
        // finished first and the link opened after.
        QObject::connect(download, &MaterialButton::clicked, dialog, [dialog, link] {
            dialog->done(true);
            AppPolicies::open(link);
        });
    }
    dialog->open();
    return dialog;
}
