/*
 * Places either the blocked page or the child in a margin-free vertical layout, chosen once in the
 * constructor from the status. For a forced update the child is reparented and hidden rather than
 * laid out. For an available update the first show event queues offerUpdate, which opens the
 * optional dialog and keeps it in a QPointer, so optionalDialog reads null once the dialog is
 * deleted.
 */
#include "app/updates/update_gate.h"

#include "app/updates/update_blocked_page.h"
#include "app/updates/update_optional_dialog.h"
#include "shared/widgets/material_dialog.h"

#include <QDebug>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

UpdateGate::UpdateGate(QWidget *child, UpdateStatus status, const QString &downloadLink,
                       QWidget *parent)
    : QWidget(parent)
    , m_child(child)
    , m_status(status)
    , m_downloadLink(downloadLink)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (status == UpdateStatus::ForcedRequired) {
        m_blockedPage = new UpdateBlockedPage(downloadLink, this);
        layout->addWidget(m_blockedPage);
        // Kept but never shown: nothing of the chain below may run its gates.
        if (child) {
            child->setParent(this);
            child->hide();
        }
    } else if (child) {
        layout->addWidget(child);
    }
}

QWidget *UpdateGate::child() const
{
    return m_child;
}

MaterialDialog *UpdateGate::optionalDialog() const
{
    return m_dialog.data();
}

void UpdateGate::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_offered stops a later show event, after hiding and showing again, from offering the update
    // a second time.
    if (m_status != UpdateStatus::FlexibleAvailable || m_offered)
        return;
    m_offered = true;
    // After the first frame, so the dialog covers a painted window.
    QTimer::singleShot(0, this, &UpdateGate::offerUpdate);
}

void UpdateGate::offerUpdate()
{
    // An exception while building the dialog is only logged, so the gate keeps showing its child
    // without the offer.
    try {
        m_dialog = showUpdateOptionalDialog(this, m_downloadLink);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral(
                                  "UpdateGate: falha ao abrir dialogo de atualizacao: %1")
                                  .arg(QString::fromUtf8(error.what()));
    }
}
