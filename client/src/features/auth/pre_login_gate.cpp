#include "features/auth/pre_login_gate.h"

#include "app/widgets/splash_page.h"
#include "features/auth/data/access_config_repository.h"
#include "features/auth/login_page.h"
#include "features/auth/maintenance_blocked_page.h"

#include <QPointer>
#include <QStackedLayout>

PreLoginGate::PreLoginGate(AuthRepository &auth, SessionProvider &sessions, QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_sessions(sessions)
    , m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    check();
}

PreLoginGate::~PreLoginGate() = default;

void PreLoginGate::setContent(QWidget *content)
{
    QWidget *old = m_content;
    m_content = content;
    m_stack->addWidget(content);
    m_stack->setCurrentWidget(content);
    if (old) {
        m_stack->removeWidget(old);
        old->hide();
        // Later: the old page may be the one whose button asked for this.
        old->deleteLater();
    }
    emit contentChanged(content);
}

void PreLoginGate::onReload()
{
    check();
}

QCoro::Task<void> PreLoginGate::check()
{
    if (m_checking)
        co_return;
    QPointer<PreLoginGate> self(this);
    m_checking = true;
    setContent(new SplashPage(QStringLiteral("Verificando...")));
    MaintenanceState state;
    try {
        const AccessConfigRepository repository;
        state = co_await repository.maintenance();
    } catch (...) {
        // The check is a courtesy: without an answer the sign-in page is shown.
    }
    if (!self)
        co_return;
    m_checking = false;
    if (state.enabled)
        setContent(new MaintenanceBlockedPage(state.message, [this] { onReload(); }));
    else
        setContent(new LoginPage(m_auth, m_sessions));
}
