#pragma once

#include "features/notifications/data/notifications_data.h"
#include "shared/repositories/base_repository.h"

#include <QCoroTask>

// The operator's notices for the signed-in user, and the user's dismissals, which the backend
// keeps per user so a dismissed notice stays away on every computer.
class NotificationsRepository : public BaseRepository
{
public:
    explicit NotificationsRepository(SupabaseClient *client = nullptr);

    QCoro::Task<NotificationsData> load() const;
    // Hides the notice for the signed-in user; does nothing when nobody is signed in.
    QCoro::Task<void> dismiss(QString notificationId) const;
};
