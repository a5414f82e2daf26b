#pragma once

#include "shared/data/session_repository.h"
#include "shared/repositories/base_repository.h"

class SupabaseClient;

// SessionRepository over the session procedures of the backend.
class SupabaseSessionRepository : public SessionRepository, private BaseRepository
{
public:
    // Without a client, the one held by SupabaseBootstrap is taken at each call.
    explicit SupabaseSessionRepository(SupabaseClient *client = nullptr);

    QCoro::Task<SessionContext> loadContext() override;
    QCoro::Task<void> acceptInvitation() override;
    QCoro::Task<void> createOwnOrganization(QString organizationName, QString ownerName) override;
};
