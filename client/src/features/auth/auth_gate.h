#pragma once

#include <QWidget>

class QStackedLayout;

// The last gate of the chain and the window's first page: it shows exactly one content at a
// time (the sign-in, a waiting page, the shell...). It starts on the waiting page
// "Verificando...". Swapping the content does not touch the navigator, so pages pushed above
// the gate stay open.
class AuthGate : public QWidget
{
    Q_OBJECT

public:
    explicit AuthGate(QWidget *parent = nullptr);

    // Takes ownership; the previous content is deleted.
    void setContent(QWidget *content);
    QWidget *content() const;

signals:
    void contentChanged(QWidget *content);

private:
    QStackedLayout *m_stack = nullptr;
    QWidget *m_content = nullptr;
};
