#pragma once

#include "features/auth/gate_pages.h"

#include <QCoroTask>
#include <QWidget>

class AuthRepository;
class QStackedLayout;
class SessionProvider;

// The last gate of the chain and the window's first page: it shows exactly one content at a
// time, chosen from the authentication state and the session holder, in this order: signed out
// → the signed-out gate; checking a restored session → "Verificando segurança..."; a password
// change asked by the metadata → the forced change; a session error; onboarding; a loading
// session → "Carregando sessão..."; maintenance; otherwise the main shell. It starts on the
// waiting page "Verificando...". Swapping the content does not touch the navigator, so pages
// pushed above the gate stay open.
class AuthGate : public QWidget
{
    Q_OBJECT

public:
    explicit AuthGate(GatePages pages, QWidget *parent = nullptr);
    ~AuthGate() override;

    // Follows the authentication events and the session holder from now on. The session is
    // reloaded on sign-in, on the restored session and on user updates, not on a token refresh,
    // which changes nothing the session holds.
    void start(AuthRepository &auth, SessionProvider &sessions);

    // Takes ownership; the previous content is deleted.
    void setContent(QWidget *content);
    QWidget *content() const;

signals:
    void contentChanged(QWidget *content);

private:
    enum class Choice {
        None,
        PreLogin,
        CheckingSecurity,
        ForcePassword,
        SessionError,
        Onboarding,
        LoadingSession,
        Maintenance,
        Shell
    };

    void evaluate();
    void showChoice(Choice choice);
    QCoro::Task<void> runStartupGate();
    QCoro::Task<void> signOut();
    void reloadSession();

    GatePages m_pages;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_content = nullptr;
    AuthRepository *m_auth = nullptr;
    SessionProvider *m_sessions = nullptr;
    Choice m_shown = Choice::None;
    bool m_checkingSecurity = false;
};
