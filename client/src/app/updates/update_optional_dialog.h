#pragma once

#include <QString>

class MaterialDialog;
class QWidget;

// Offers a newer version without blocking: "Continuar" closes, "Baixar Nova Versão" (only with
// a link) closes and opens the link. Returns the open dialog.
MaterialDialog *showUpdateOptionalDialog(QWidget *context, const QString &downloadLink);
