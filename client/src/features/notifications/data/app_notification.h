#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// A dated notice the operator publishes to every user, shown until it expires or the user
// dismisses it.
class AppNotification
{
public:
    // Throws StateError when `id`, `created_at` or `expires_at` is missing or unreadable.
    static AppNotification fromJson(const QJsonObject &json);

    QString id;
    QString title;
    QString body;
    QDateTime createdAt;
    // In local time, compared with the local clock.
    QDateTime expiresAt;
};
