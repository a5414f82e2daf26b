/*
 * Reads the operator's configuration row into AppConfig with one lenient reader per column, so a
 * missing, null or non-text column becomes an empty text rather than an error.
 */
#include "shared/models/app_config.h"

#include <QJsonValue>

namespace {

QString textOf(const QJsonObject &row, QLatin1String column)
{
    return row.value(column).toString();
}

} // namespace

AppConfig AppConfig::fromJson(const QJsonObject &row)
{
    AppConfig config;
    // toBool(false) treats a missing, null or non-boolean value as maintenance off.
    config.maintenanceEnabled = row.value(QLatin1String("maintenance_enabled")).toBool(false);
    config.maintenanceMessage = textOf(row, QLatin1String("maintenance_message"));
    config.privacyUrl = textOf(row, QLatin1String("privacy_url"));
    config.termsUrl = textOf(row, QLatin1String("terms_url"));
    config.downloadLink = textOf(row, QLatin1String("download_link"));
    // Both versions are kept as the published text; nothing here compares or checks them.
    config.minimumVersion = textOf(row, QLatin1String("versao_minima_obrigatoria_windows"));
    config.latestVersion = textOf(row, QLatin1String("versao_atual_loja_windows"));
    config.notificationsAnnouncement = textOf(row, QLatin1String("notifications_announcement"));
    return config;
}
