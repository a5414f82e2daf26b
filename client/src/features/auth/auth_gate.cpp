#include "features/auth/auth_gate.h"

#include "app/widgets/splash_page.h"

#include <QStackedLayout>

AuthGate::AuthGate(QWidget *parent)
    : QWidget(parent)
    , m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    setContent(new SplashPage(QStringLiteral("Verificando...")));
}

void AuthGate::setContent(QWidget *content)
{
    if (!content || content == m_content)
        return;
    QWidget *old = m_content;
    m_content = content;
    m_stack->addWidget(content);
    m_stack->setCurrentWidget(content);
    if (old) {
        m_stack->removeWidget(old);
        old->hide();
        // Later: the old content may be what asked for the swap (a sign-in that succeeded).
        old->deleteLater();
    }
    emit contentChanged(content);
}

QWidget *AuthGate::content() const
{
    return m_content;
}
