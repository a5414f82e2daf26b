/*
 * Loads the session snapshot through the session repository and settles every outcome into a
 * status, emitting changed after each change. A load first shows Loading. On ERR_NO_PROFILE it
 * accepts an invitation and loads again. When that fails with no invitation and the signed-in user
 * carries the new-account flag, the load ends in NeedsSetup instead of Error. A generation
 * counter, raised by both load and clear, makes any earlier load drop its results after each
 * await.
 */
#include "shared/providers/session_provider.h"

#include "shared/data/auth_repository.h"
#include "shared/data/session_repository.h"
#include "shared/errors/map_error.h"

#include <QPointer>

SessionProvider::SessionProvider(SessionRepository &sessions, AuthRepository &auth,
                                 QObject *parent)
    : QObject(parent)
    , m_sessions(sessions)
    , m_auth(auth)
{}

QCoro::Task<void> SessionProvider::load()
{
    // Each await can resume after clear() or a newer load(). Comparing with this number then ends
    // the coroutine without touching state, and the QPointer covers the provider being destroyed
    // meanwhile.
    const quint64 generation = ++m_generation;
    const QPointer<SessionProvider> self(this);
    m_status = SessionStatus::Loading;
    m_failure.reset();
    emit changed();

    std::optional<AppFailure> failure;
    try {
        SessionContext context = co_await m_sessions.loadContext();
        if (!self || !isCurrent(generation))
            co_return;
        m_context = std::move(context);
        m_status = SessionStatus::Authenticated;
        emit changed();
        co_return;
    } catch (...) {
        failure = mapError(std::current_exception());
    }
    if (!self || !isCurrent(generation))
        co_return;

    // failure is always set here: the try above either returned or caught.
    if (failure->code() == QLatin1String("ERR_NO_PROFILE")) {
        // No profile yet: an invitation for this e-mail makes one, then the snapshot exists.
        failure.reset();
        try {
            co_await m_sessions.acceptInvitation();
            if (!self || !isCurrent(generation))
                co_return;
            SessionContext context = co_await m_sessions.loadContext();
            if (!self || !isCurrent(generation))
                co_return;
            m_context = std::move(context);
            m_status = SessionStatus::Authenticated;
            emit changed();
            co_return;
        } catch (...) {
            failure = mapError(std::current_exception());
        }
        if (!self || !isCurrent(generation))
            co_return;
        if (failure->code() == QLatin1String("ERR_NO_INVITATION") && isNewAccount()) {
            // Signed up without an invitation: onboarding creates the organization.
            m_context.reset();
            m_failure.reset();
            m_status = SessionStatus::NeedsSetup;
            emit changed();
            co_return;
        }
    }

    // Reached for every other error, for example ERR_NO_INVITATION for a user without the
    // new-account flag, which ends as Error with that failure.
    m_failure = failure;
    m_context.reset();
    m_status = SessionStatus::Error;
    emit changed();
}

void SessionProvider::clear()
{
    // Results of a load still running belong to the session that was cleared.
    ++m_generation;
    m_status = SessionStatus::Unknown;
    m_context.reset();
    m_failure.reset();
    emit changed();
}

bool SessionProvider::hasPermission(const QString &code) const
{
    if (!m_context)
        return false;
    return m_context->isAdmin() || m_context->permissions().contains(code);
}

bool SessionProvider::isNewAccount() const
{
    const std::optional<AuthUser> user = m_auth.currentUser();
    if (!user)
        return false;
    // Only a real flag counts: sign-up writes true, nothing else does.
    const QJsonValue flag = user->userMetadata().value(QLatin1String("new_account"));
    return flag.isBool() && flag.toBool();
}
