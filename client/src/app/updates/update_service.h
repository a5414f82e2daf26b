#pragma once

#include "app/updates/update_status.h"
#include "shared/models/app_config.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// Compares the installed version with the minimum and latest versions the operator publishes
// in the configuration row. One instance for the whole run; the check runs once at start-up.
class UpdateService
{
public:
    // Where the check looks: whether the backend answers, and the configuration row (none when
    // there is no row). The defaults use the program's backend client.
    struct Sources
    {
        std::function<QCoro::Task<bool>()> hasInternet;
        std::function<QCoro::Task<std::optional<AppConfig>>()> readConfig;
    };

    explicit UpdateService(QString installedVersion = installedProgramVersion(),
                           Sources sources = {});

    static UpdateService &instance();
    // The version this program was built as (the build's project version).
    static QString installedProgramVersion();

    // Never throws; also stores the status and the download link.
    QCoro::Task<UpdateStatus> check();

    UpdateStatus status() const { return m_status; }
    QString currentVersion() const { return m_currentVersion; }
    std::optional<QString> downloadLink() const { return m_downloadLink; }

    // The decision alone, from the installed version and the published pair.
    static UpdateStatus decide(const QString &current, const std::optional<QString> &minimum,
                               const std::optional<QString> &latest);

private:
    QString m_installedVersion;
    Sources m_sources;
    UpdateStatus m_status = UpdateStatus::Unknown;
    QString m_currentVersion = QStringLiteral("0.0.0");
    std::optional<QString> m_downloadLink;
};
