#pragma once

#include "features/notifications/data/app_notification.h"

#include <QDateTime>
#include <QList>
#include <QSet>

// The notices still to show: not expired at `now` and not dismissed, in the given order.
QList<AppNotification> visibleQueue(const QList<AppNotification> &notices,
                                    const QSet<QString> &dismissedIds, const QDateTime &now);
