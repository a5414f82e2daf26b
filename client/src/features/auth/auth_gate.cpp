#include "features/auth/auth_gate.h"

#include "features/auth/force_password_page.h"
#include "features/auth/maintenance_blocked_page.h"
#include "features/auth/onboarding_page.h"
#include "features/auth/pre_login_gate.h"
#include "features/auth/session_error_page.h"
#include "features/employees/data/employees_repository.h"
#include "shared/data/auth_repository.h"
#include "shared/providers/session_provider.h"
#include "shared/services/login_preferences.h"

#include <QPointer>
#include <QStackedLayout>
#include <QTimer>

namespace {

ShellAccess shellAccess(const SessionContext &context, SessionProvider *session)
{
    ShellAccess access;
    access.session = session;
    access.administrator = context.isAdmin();
    access.permissions = context.permissions();
    access.photoPath = context.photoPath().value_or(QString());
    return access;
}

} // namespace

AuthGate::AuthGate(GatePages pages, QWidget *parent)
    : QWidget(parent)
    , m_pages(std::move(pages))
    , m_stack(new QStackedLayout(this))
{
    m_stack->setContentsMargins(0, 0, 0, 0);
    setContent(m_pages.waiting(QStringLiteral("Verificando...")));
}

AuthGate::~AuthGate() = default;

void AuthGate::start(AuthRepository &auth, SessionProvider &sessions)
{
    m_auth = &auth;
    m_sessions = &sessions;
    connect(&sessions, &SessionProvider::changed, this, &AuthGate::evaluate);

    // A restored session is checked first: the user may have asked not to stay signed in.
    m_checkingSecurity = auth.currentUser().has_value();
    auth.authStateChanges(this, [this](const AuthState &state) {
        if (!state.session) {
            m_sessions->clear();
        } else {
            switch (state.event) {
            case AuthChangeEvent::SignedIn:
            case AuthChangeEvent::UserUpdated:
            case AuthChangeEvent::PasswordRecovery:
                m_sessions->load();
                startSalaryRenewals(QStringLiteral("AuthGate"));
                break;
            case AuthChangeEvent::InitialSession:
                // The start-up gate loads the restored session once it has been checked.
                if (!m_checkingSecurity) {
                    m_sessions->load();
                    startSalaryRenewals(QStringLiteral("AuthGate"));
                }
                break;
            case AuthChangeEvent::TokenRefreshed:
            case AuthChangeEvent::SignedOut:
                // A renewed token changes nothing the session holds; reloading would put the
                // waiting page over the shell every hour and throw away its state.
                break;
            }
        }
        evaluate();
    });
    if (m_checkingSecurity)
        QTimer::singleShot(0, this, [this] { runStartupGate(); });
    evaluate();
}

QCoro::Task<void> AuthGate::runStartupGate()
{
    QPointer<AuthGate> self(this);
    try {
        if (!LoginPreferences::load().keepLoggedIn)
            co_await m_auth->signOut();
    } catch (...) {
        // Whatever happened, the session check ends and the session is loaded.
    }
    if (!self)
        co_return;
    m_checkingSecurity = false;
    if (m_auth->currentUser()) {
        m_sessions->load();
        startSalaryRenewals(QStringLiteral("AuthGate"));
    }
    evaluate();
}

void AuthGate::evaluate()
{
    if (!m_auth || !m_sessions)
        return;
    if (!m_auth->currentUser())
        return showChoice(Choice::PreLogin);
    if (m_checkingSecurity)
        return showChoice(Choice::CheckingSecurity);
    if (m_auth->mustChangePassword())
        return showChoice(Choice::ForcePassword);
    switch (m_sessions->status()) {
    case SessionStatus::Error:
        return showChoice(Choice::SessionError);
    case SessionStatus::NeedsSetup:
        return showChoice(Choice::Onboarding);
    case SessionStatus::Unknown:
    case SessionStatus::Loading:
        return showChoice(Choice::LoadingSession);
    case SessionStatus::Authenticated:
        break;
    }
    const std::optional<SessionContext> &context = m_sessions->context();
    if (context && context->maintenanceEnabled())
        return showChoice(Choice::Maintenance);
    showChoice(Choice::Shell);
}

void AuthGate::showChoice(Choice choice)
{
    // The same choice keeps its page (and the shell its state); an error page is rebuilt so it
    // shows the latest failure.
    if (choice == m_shown && choice != Choice::SessionError)
        return;
    m_shown = choice;
    switch (choice) {
    case Choice::None:
        break;
    case Choice::PreLogin:
        setContent(new PreLoginGate(*m_auth, *m_sessions, m_pages.waiting));
        break;
    case Choice::CheckingSecurity:
        setContent(m_pages.waiting(QStringLiteral("Verificando segurança...")));
        break;
    case Choice::ForcePassword:
        setContent(new ForcePasswordPage(*m_auth));
        break;
    case Choice::SessionError:
        setContent(new SessionErrorPage(
            m_sessions->failure(), [this] { reloadSession(); }, [this] { signOut(); }));
        break;
    case Choice::Onboarding:
        setContent(new OnboardingPage(*m_auth, *m_sessions));
        break;
    case Choice::LoadingSession:
        setContent(m_pages.waiting(QStringLiteral("Carregando sessão...")));
        break;
    case Choice::Maintenance:
        setContent(new MaintenanceBlockedPage(m_sessions->context()->maintenanceMessage(),
                                              [this] { reloadSession(); }));
        break;
    case Choice::Shell:
        setContent(m_pages.shell(shellAccess(*m_sessions->context(), m_sessions)));
        break;
    }
}

void AuthGate::reloadSession()
{
    m_sessions->load();
}

QCoro::Task<void> AuthGate::signOut()
{
    try {
        co_await m_auth->signOut();
    } catch (...) {
        // The sign-out event, if any, moves the gate; nothing to show here.
    }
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
