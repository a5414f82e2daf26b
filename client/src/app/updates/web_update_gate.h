#pragma once

#include <QWidget>

// The gate that refreshes a web build when a newer one is published. The desktop program has
// nothing to refresh, so it shows its child (the access gate) unchanged.
class WebUpdateGate : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of `child`.
    explicit WebUpdateGate(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const;

private:
    QWidget *m_child = nullptr;
};
