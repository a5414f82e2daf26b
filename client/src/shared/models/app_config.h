#pragma once

#include <QJsonObject>
#include <QString>

// The operator's configuration row (public.app_config) as far as the program reads it. A
// column that was not read, or is null, reads as off or empty.
class AppConfig
{
public:
    static AppConfig fromJson(const QJsonObject &row);

    bool maintenanceEnabled = false;
    QString maintenanceMessage;
    QString privacyUrl;
    QString termsUrl;
    QString downloadLink;
    // The desktop program follows the pair published for Windows.
    QString minimumVersion;
    QString latestVersion;
    QString notificationsAnnouncement;
};
