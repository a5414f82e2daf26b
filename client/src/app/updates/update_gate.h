#pragma once

#include "app/updates/update_status.h"

#include <QPointer>
#include <QWidget>

class MaterialDialog;

// The first gate of the window. Below the published minimum version it shows only the
// update-blocked page; otherwise its child (the rest of the gate chain). When a newer version
// is available it offers the download once, after its first frame.
class UpdateGate : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of `child`.
    explicit UpdateGate(QWidget *child, UpdateStatus status = UpdateStatus::Unknown,
                        const QString &downloadLink = {}, QWidget *parent = nullptr);

    // The gate chain below; hidden (but kept) while the installation is blocked.
    QWidget *child() const;
    // The blocked page, or null when the child is shown.
    QWidget *blockedPage() const { return m_blockedPage; }
    // The optional-update dialog while it is open.
    MaterialDialog *optionalDialog() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void offerUpdate();

    QWidget *m_child = nullptr;
    QWidget *m_blockedPage = nullptr;
    QPointer<MaterialDialog> m_dialog;
    UpdateStatus m_status;
    QString m_downloadLink;
    bool m_offered = false;
};
