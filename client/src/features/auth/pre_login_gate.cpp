/*
 * Decides what a signed-out user sees. The constructor starts check(), which shows the caller-made
 * waiting page while the public settings are fetched. It then swaps in either the maintenance page
 * or the sign-in page. Pages are swapped through setContent, which keeps exactly one page in the
 * stacked layout and announces each change through contentChanged.
 */
#include "features/auth/pre_login_gate.h"

#include "features/auth/login_page.h"
#include "features/auth/maintenance_blocked_page.h"
#include "shared/repositories/app_config_repository.h"

#include <QPointer>
#include <QStackedLayout>

PreLoginGate::PreLoginGate(AuthRepository &auth, SessionProvider &sessions,
                           std::function<QWidget *(const QString &message)> waitingPage,
                           QWidget *parent)
    : QWidget(parent)
    , m_auth(auth)
    , m_sessions(sessions)
    , m_waitingPage(std::move(waitingPage))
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
    // The new page is added and shown before the old one is removed, so the stack is never left
    // empty.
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
    // While a check is already running, a second call returns at once, so repeated reload clicks
    // never start a second request.
    if (m_checking)
        co_return;
    QPointer<PreLoginGate> self(this);
    m_checking = true;
    setContent(m_waitingPage(QStringLiteral("Verificando...")));
    std::optional<AppConfig> config;
    try {
        const AppConfigRepository repository;
        config = co_await repository.publicSettings();
    } catch (...) {
        // The check is a courtesy: without an answer the sign-in page is shown.
    }
    // The gate may be destroyed during the await. If so, nothing else is touched, including
    // m_checking.
    if (!self)
        co_return;
    m_checking = false;
    if (config && config->maintenanceEnabled)
        setContent(new MaintenanceBlockedPage(config->maintenanceMessage, [this] { onReload(); }));
    else
        setContent(new LoginPage(m_auth, m_sessions));
}
