#pragma once

// A signed-in member with the session snapshot that pages read their permissions and
// organization from, on the program's backend client.

#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_session_repository.h"
#include "shared/providers/session_provider.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"

#include <memory>

namespace testsupport {

class SignedInSession
{
public:
    // Signs `email` in on the backend client already open and loads the snapshot.
    SignedInSession(const QString &email, const QString &password) { signIn(email, password); }
    // Opens the backend client first, with its session in a file of its own named by
    // `storageKey` under `directory`.
    SignedInSession(const QString &directory, const QString &storageKey, const QString &email,
                    const QString &password)
    {
        openBackend(directory, storageKey);
        signIn(email, password);
    }
    ~SignedInSession() { runTask(m_auth.signOut()); }

    SessionProvider &provider() const { return *m_provider; }
    QString organizationId() const
    {
        return m_provider->context() ? m_provider->context()->organizationId() : QString();
    }

private:
    void signIn(const QString &email, const QString &password)
    {
        runTask(m_auth.signInWithPassword(email, password));
        m_provider = std::make_unique<SessionProvider>(m_sessions, m_auth);
        runTask(m_provider->load());
    }

    SupabaseAuthRepository m_auth;
    SupabaseSessionRepository m_sessions;
    std::unique_ptr<SessionProvider> m_provider;
};

} // namespace testsupport
