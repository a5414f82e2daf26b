#pragma once

#include "shared/models/session_context.h"

#include <QCoroTask>
#include <QString>

// What the session holder and onboarding need of the backend; tests substitute their own.
class SessionRepository
{
public:
    virtual ~SessionRepository() = default;

    // The signed-in user's snapshot. Throws ERR_OFFLINE without a connection, and the
    // backend's ERR_NO_PROFILE when the user belongs to no organization yet.
    virtual QCoro::Task<SessionContext> loadContext() = 0;
    // Joins the organization that invited the user's e-mail; ERR_NO_INVITATION when none did.
    virtual QCoro::Task<void> acceptInvitation() = 0;
    // Onboarding of an account without invitation; repeating it for the same owner is harmless.
    virtual QCoro::Task<void> createOwnOrganization(QString organizationName, QString ownerName) = 0;
};
