#pragma once

#include "shared/models/app_config.h"
#include "shared/repositories/base_repository.h"

#include <QCoroTask>

#include <optional>

// The one reader of the operator's configuration row. Without a session the backend lets only
// some columns be read, and naming any other fails the whole read, so each read names its own.
class AppConfigRepository : public BaseRepository
{
public:
    explicit AppConfigRepository(SupabaseClient *client = nullptr);

    // What the signed-out screens read: maintenance, policy and download links, versions.
    // None when the row is missing.
    QCoro::Task<std::optional<AppConfig>> publicSettings() const;
    // The standing announcement of the notices (a session is needed); empty when none.
    QCoro::Task<QString> notificationsAnnouncement() const;

private:
    QCoro::Task<std::optional<AppConfig>> read(QString columns) const;
};
