#pragma once

#include <QString>
#include <QStringList>

// The backend address and publishable key the program was built with (CMake cache settings
// VENDIMO_SUPABASE_URL and VENDIMO_SUPABASE_ANON_KEY). Tests and tools may replace them at
// run time, before the backend client is opened.
class AppEnvironmentConfig
{
public:
    static QString supabaseUrl();
    static QString supabaseAnonKey();

    static void setRuntimeValues(const QString &supabaseUrl, const QString &supabaseAnonKey);
    static void clearRuntimeValues();

    // One message per invalid setting; empty when every setting is usable.
    static QStringList validate();
};
