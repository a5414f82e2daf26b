/*
 * Supplies the backend address and key. Values set at run time take precedence over the ones given
 * to the build as preprocessor definitions, and those default to empty strings when the build sets
 * none. The override lives in one function-local optional that every call shares, and clearing it
 * brings back the build values. validate checks whichever address is current at the time of the
 * call.
 */
#include "app/config/app_environment_config.h"

#include <QUrl>

#include <optional>

#ifndef VENDIMO_SUPABASE_URL
#define VENDIMO_SUPABASE_URL ""
#endif
#ifndef VENDIMO_SUPABASE_ANON_KEY
#define VENDIMO_SUPABASE_ANON_KEY ""
#endif

namespace {

struct RuntimeValues
{
    QString url;
    QString anonKey;
};

std::optional<RuntimeValues> &runtimeValues()
{
    static std::optional<RuntimeValues> values;
    return values;
}

} // namespace

QString AppEnvironmentConfig::supabaseUrl()
{
    if (runtimeValues())
        return runtimeValues()->url;
    return QStringLiteral(VENDIMO_SUPABASE_URL);
}

QString AppEnvironmentConfig::supabaseAnonKey()
{
    if (runtimeValues())
        return runtimeValues()->anonKey;
    return QStringLiteral(VENDIMO_SUPABASE_ANON_KEY);
}

void AppEnvironmentConfig::setRuntimeValues(const QString &supabaseUrl,
                                            const QString &supabaseAnonKey)
{
    runtimeValues() = RuntimeValues{supabaseUrl, supabaseAnonKey};
}

void AppEnvironmentConfig::clearRuntimeValues()
{
    runtimeValues().reset();
}

QStringList AppEnvironmentConfig::validate()
{
    QStringList problems;
    const QString address = supabaseUrl();
    const QUrl url(address, QUrl::StrictMode);
    // The client resolves auth/v1, rest/v1 and storage/v1 against this address, so it must
    // be an absolute web address with a host.
    const bool webScheme = url.scheme() == QLatin1String("https")
                           || url.scheme() == QLatin1String("http");
    if (!url.isValid() || url.isRelative() || !webScheme || url.host().isEmpty())
        problems.append(QStringLiteral("SUPABASE_URL inválida: \"%1\".").arg(address));
    return problems;
}
