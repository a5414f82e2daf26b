/*
 * Reads the single configuration row of app_config (id 1). Each public call names only the columns
 * it needs and gets back an AppConfig, or nothing when the row is missing.
 */
#include "shared/repositories/app_config_repository.h"

#include "shared/data/postgrest_query.h"

AppConfigRepository::AppConfigRepository(SupabaseClient *client)
    : BaseRepository(client)
{}

QCoro::Task<std::optional<AppConfig>> AppConfigRepository::read(QString columns) const
{
    PostgrestQuery query = from(QStringLiteral("app_config"));
    query.select(columns).eq(QStringLiteral("id"), 1);
    const std::optional<QJsonObject> row = co_await maybeSingle(std::move(query));
    if (!row)
        co_return std::nullopt;
    co_return AppConfig::fromJson(*row);
}

QCoro::Task<std::optional<AppConfig>> AppConfigRepository::publicSettings() const
{
    QString columns = QStringLiteral(
        "maintenance_enabled,maintenance_message,privacy_url,terms_url,download_link,"
        "versao_minima_obrigatoria_windows,versao_atual_loja_windows");
    co_return co_await read(std::move(columns));
}

QCoro::Task<QString> AppConfigRepository::notificationsAnnouncement() const
{
    QString columns = QStringLiteral("notifications_announcement");
    const std::optional<AppConfig> config = co_await read(std::move(columns));
    // A missing row and an empty announcement both give an empty string. Surrounding whitespace is
    // dropped, so a value of only spaces also reads as none.
    co_return config ? config->notificationsAnnouncement.trimmed() : QString();
}
