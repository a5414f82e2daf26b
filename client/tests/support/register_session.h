#pragma once

// A signed-in member with the session snapshot that pages read their permissions and
// organization from, on the program's backend client.

#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_session_repository.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/material_button.h"
#include "support/task_runner.h"

#include <QWidget>

#include <memory>

namespace testsupport {

class SignedInSession
{
public:
    // Signs `email` in on the backend client already open and loads the snapshot.
    SignedInSession(const QString &email, const QString &password)
    {
        runTask(m_auth.signInWithPassword(email, password));
        m_provider = std::make_unique<SessionProvider>(m_sessions, m_auth);
        runTask(m_provider->load());
    }
    ~SignedInSession() { runTask(m_auth.signOut()); }

    SessionProvider &provider() const { return *m_provider; }
    QString organizationId() const
    {
        return m_provider->context() ? m_provider->context()->organizationId() : QString();
    }

private:
    SupabaseAuthRepository m_auth;
    SupabaseSessionRepository m_sessions;
    std::unique_ptr<SessionProvider> m_provider;
};

// The kit's button with `text` under `root`, or null.
inline MaterialButton *buttonNamed(const QWidget *root, const QString &text)
{
    for (MaterialButton *button : root->findChildren<MaterialButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace testsupport
