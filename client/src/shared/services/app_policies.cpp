/*
 * Trims the address and opens it in the system browser, refusing addresses that are invalid or
 * have no scheme; any failure is only logged.
 */
#include "shared/services/app_policies.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

void AppPolicies::open(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || !QDesktopServices::openUrl(url))
        qDebug().noquote() << QStringLiteral("AppPolicies: falha ao abrir %1").arg(address);
}
