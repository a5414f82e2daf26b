#include "app/updates/update_service.h"

#include "app/updates/compare_versions.h"
#include "shared/data/postgrest_query.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/errors/map_error.h"
#include "shared/services/connectivity_service.h"
#include "shared/services/load_guard.h"

#include <QDebug>

#ifndef VENDIMO_VERSION
#define VENDIMO_VERSION "0.0.0"
#endif

namespace {

// The desktop program reads the pair published for Windows.
const QString minimumKey = QStringLiteral("versao_minima_obrigatoria_windows");
const QString latestKey = QStringLiteral("versao_atual_loja_windows");
const QString linkKey = QStringLiteral("download_link");

QCoro::Task<bool> backendReachable()
{
    return ConnectivityService::hasInternet();
}

QCoro::Task<std::optional<QJsonObject>> readConfigRow()
{
    const QString columns = minimumKey + QLatin1Char(',') + latestKey + QLatin1Char(',') + linkKey;
    // The query must outlive the request, so it is kept here rather than as a temporary.
    PostgrestQuery query = SupabaseBootstrap::client().from(QStringLiteral("app_config"));
    query.select(columns).eq(QStringLiteral("id"), 1);
    std::optional<QJsonObject> row = co_await query.maybeSingle();
    co_return row;
}

std::optional<QString> textOf(const std::optional<QJsonObject> &row, const QString &key)
{
    if (!row || !row->value(key).isString())
        return std::nullopt;
    return row->value(key).toString();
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
        m_sources.readConfig = readConfigRow;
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
        const std::optional<QJsonObject> row = co_await guardLoad(m_sources.readConfig());
        const std::optional<QString> minimumVersion = textOf(row, minimumKey);
        const std::optional<QString> latestVersion = textOf(row, latestKey);
        m_downloadLink = textOf(row, linkKey);
        m_status = decide(m_currentVersion, minimumVersion, latestVersion);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("UpdateService: falha ao checar versão: %1")
                                  .arg(mapError(std::current_exception()).message());
        m_status = UpdateStatus::Unknown;
    }
    co_return m_status;
}
