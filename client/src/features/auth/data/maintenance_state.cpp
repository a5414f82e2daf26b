/*
 * Turns a configuration row into the maintenance flag and message; a non-boolean flag also reads
 * as off.
 */
#include "features/auth/data/maintenance_state.h"

MaintenanceState MaintenanceState::fromJson(const QJsonObject &row)
{
    MaintenanceState state;
    state.enabled = row.value(QLatin1String("maintenance_enabled")).toBool(false);
    state.message = row.value(QLatin1String("maintenance_message")).toString();
    return state;
}
