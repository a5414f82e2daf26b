#pragma once

#include "features/auth/data/maintenance_state.h"
#include "features/auth/data/policy_addresses.h"
#include "shared/repositories/base_repository.h"

#include <QCoroTask>

// The parts of the configuration row the access pages read before anyone signs in.
class AccessConfigRepository : public BaseRepository
{
public:
    explicit AccessConfigRepository(SupabaseClient *client = nullptr);

    QCoro::Task<PolicyAddresses> policyAddresses() const;
    QCoro::Task<MaintenanceState> maintenance() const;

private:
    QCoro::Task<QJsonObject> configRow(QString columns) const;
};
