/*
 * Decides the update status from the installed version and the published minimum and latest
 * versions, read through two replaceable sources. The constructor fills any source left empty with
 * the defaults in the anonymous namespace, so a caller can pass only the one it fakes. check
 * copies the installed version, asks for connectivity, then for the configuration row, turns blank
 * fields into absent ones and hands them to decide, storing the status and link as it goes.
 */
#include "app/updates/update_service.h"

#include "app/updates/compare_versions.h"
#include "shared/errors/map_error.h"
#include "shared/repositories/app_config_repository.h"
#include "shared/services/connectivity_service.h"

#include <QDebug>

#ifndef VENDIMO_VERSION
// A build that defines no version reads as 0.0.0, which compares below any published minimum
// greater than zero.
#define VENDIMO_VERSION "0.0.0"
#endif

namespace {

QCoro::Task<bool> backendReachable()
{
    return ConnectivityService::hasInternet();
}

QCoro::Task<std::optional<AppConfig>> readPublicSettings()
{
    const AppConfigRepository repository;
    co_return co_await repository.publicSettings();
}

std::optional<QString> nonBlank(const QString &value)
{
    if (value.trimmed().isEmpty())
        return std::nullopt;
    return value;
}

bool isBlank(const std::optional<QString> &value)
{
    return !value || value->trimmed().isEmpty();
}

} // namespace

UpdateService::UpdateService(QString installedVersion, Sources sources)
    : m_installedVersion(std::move(installedVersion))
    , m_sources(std::move(sources))
{
    if (!m_sources.hasInternet)
        m_sources.hasInternet = backendReachable;
    if (!m_sources.readConfig)
        m_sources.readConfig = readPublicSettings;
}

UpdateService &UpdateService::instance()
{
    static UpdateService service;
    return service;
}

QString UpdateService::installedProgramVersion()
{
    return QStringLiteral(VENDIMO_VERSION);
}

UpdateStatus UpdateService::decide(const QString &current, const std::optional<QString> &minimum,
                                   const std::optional<QString> &latest)
{
    // Nothing published means up to date. The minimum is tested before the latest, so an
    // installation below both is forced rather than offered: current 1.0 with minimum 1.2 and
    // latest 2.0 gives ForcedRequired.
    if (isBlank(minimum) && isBlank(latest))
        return UpdateStatus::UpToDate;
    if (!isBlank(minimum) && compareVersions(current, *minimum) < 0)
        return UpdateStatus::ForcedRequired;
    if (!isBlank(latest) && compareVersions(current, *latest) < 0)
        return UpdateStatus::FlexibleAvailable;
    return UpdateStatus::UpToDate;
}

QCoro::Task<UpdateStatus> UpdateService::check()
{
    m_currentVersion = m_installedVersion;
    try {
        if (!co_await m_sources.hasInternet()) {
            m_status = UpdateStatus::Unknown;
            co_return m_status;
        }
        // The repository bounds the read by the load limit.
        const std::optional<AppConfig> config = co_await m_sources.readConfig();
        if (!config) {
            m_downloadLink.reset();
            m_status = decide(m_currentVersion, std::nullopt, std::nullopt);
        } else {
            m_downloadLink = nonBlank(config->downloadLink);
            m_status = decide(m_currentVersion, nonBlank(config->minimumVersion),
                              nonBlank(config->latestVersion));
        }
    } catch (...) {
        // Everything is caught, so check does not throw. On this path, as when there is no
        // connection, m_downloadLink keeps what the last successful read stored.
        qDebug().noquote() << QStringLiteral("UpdateService: falha ao checar versão: %1")
                                  .arg(mapError(std::current_exception()).message());
        m_status = UpdateStatus::Unknown;
    }
    co_return m_status;
}
