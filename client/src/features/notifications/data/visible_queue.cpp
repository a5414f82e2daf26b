/*
 * Keeps the notices, in their given order, whose expiry is strictly after `now` and whose id is
 * not dismissed; an expiry equal to `now` is hidden.
 */
#include "features/notifications/data/visible_queue.h"

QList<AppNotification> visibleQueue(const QList<AppNotification> &notices,
                                    const QSet<QString> &dismissedIds, const QDateTime &now)
{
    QList<AppNotification> visible;
    for (const AppNotification &notice : notices) {
        if (notice.expiresAt > now && !dismissedIds.contains(notice.id))
            visible.append(notice);
    }
    return visible;
}
