#pragma once

#include <QWidget>

// The first gate of the window: it will block the program with the update page when the
// installed version is below the published minimum. Until the version check exists it shows
// its child, the rest of the gate chain, as it is.
class UpdateGate : public QWidget
{
    Q_OBJECT

public:
    // Takes ownership of `child`.
    explicit UpdateGate(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const;

private:
    QWidget *m_child = nullptr;
};
