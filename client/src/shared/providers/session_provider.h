#pragma once

#include "shared/errors/app_failure.h"
#include "shared/models/session_context.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

class AuthRepository;
class SessionRepository;

enum class SessionStatus { Unknown, Loading, Authenticated, Error, NeedsSetup };

// Holds the signed-in user's session snapshot and its status, and answers permission checks.
// Only the interface thread uses it. Overlapping loads are settled by a generation number:
// the latest load() wins and older ones end without touching anything.
class SessionProvider : public QObject
{
    Q_OBJECT

public:
    SessionProvider(SessionRepository &sessions, AuthRepository &auth, QObject *parent = nullptr);

    SessionStatus status() const { return m_status; }
    // Kept while a reload runs, so pages keep answering from the previous snapshot.
    const std::optional<SessionContext> &context() const { return m_context; }
    const std::optional<AppFailure> &failure() const { return m_failure; }

    // Never throws: every outcome ends in a status.
    QCoro::Task<void> load();
    void clear();

    // What the snapshot is loaded through; onboarding creates the organization with it.
    SessionRepository &repository() const { return m_sessions; }

    // Administrators hold every code; being the principal administrator grants nothing.
    bool hasPermission(const QString &code) const;

signals:
    void changed();

private:
    bool isCurrent(quint64 generation) const { return generation == m_generation; }
    bool isNewAccount() const;

    SessionRepository &m_sessions;
    AuthRepository &m_auth;
    SessionStatus m_status = SessionStatus::Unknown;
    std::optional<SessionContext> m_context;
    std::optional<AppFailure> m_failure;
    quint64 m_generation = 0;
};
