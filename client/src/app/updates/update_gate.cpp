#include "app/updates/update_gate.h"

#include <QVBoxLayout>

UpdateGate::UpdateGate(QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_child(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
}

QWidget *UpdateGate::child() const
{
    return m_child;
}
