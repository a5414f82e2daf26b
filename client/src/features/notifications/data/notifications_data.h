#pragma once

#include "features/notifications/data/app_notification.h"

#include <QList>
#include <QString>

#include <optional>

// What the notices sheet shows: the operator's standing announcement and the user's pending
// dated notices, newest first.
class NotificationsData
{
public:
    bool hasStatic() const { return announcement && !announcement->isEmpty(); }
    // The count on the shell's bell: the dated notices only.
    int pendingCount() const { return static_cast<int>(queue.size()); }

    std::optional<QString> announcement;
    QList<AppNotification> queue;
};
