/*
 * Checks how AppEnvironmentConfig validates the backend address, and that values set at run time
 * win over build values. cleanup clears the runtime values after each test, so every test starts
 * from the build values.
 */
#include "app/config/app_environment_config.h"

#include "support/test_main.h"

#include <QCoreApplication>

class AppEnvironmentConfigTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { AppEnvironmentConfig::clearRuntimeValues(); }
    void validateAcceptsOnlyAbsoluteWebAddresses_data();
    void validateAcceptsOnlyAbsoluteWebAddresses();
    void runtimeValuesReplaceBuildValues();
};

void AppEnvironmentConfigTest::validateAcceptsOnlyAbsoluteWebAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    // Valid rows are http or https with a host; a port or a path prefix is allowed. Invalid rows
    // lack a scheme or a host, are empty, use another scheme, or contain a space.
    QTest::newRow("https") << "https://abc.example.co" << true;
    QTest::newRow("local http with port") << "http://127.0.0.1:54321" << true;
    QTest::newRow("path prefix") << "https://example.com/backend/" << true;
    QTest::newRow("no scheme") << "abc.example.co" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("other scheme") << "ftp://example.com" << false;
    QTest::newRow("no host") << "https://" << false;
    QTest::newRow("spaces") << "https://exa mple.com" << false;
}

void AppEnvironmentConfigTest::validateAcceptsOnlyAbsoluteWebAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    // The key "key" is not empty, so any problem reported comes from the address alone.
    AppEnvironmentConfig::setRuntimeValues(url, QStringLiteral("key"));
    const QStringList problems = AppEnvironmentConfig::validate();
    if (valid) {
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    } else {
        QCOMPARE(problems, QStringList{QStringLiteral("SUPABASE_URL inválida: \"%1\".").arg(url)});
    }
}

void AppEnvironmentConfigTest::runtimeValuesReplaceBuildValues()
{
    AppEnvironmentConfig::setRuntimeValues(QStringLiteral("http://localhost:1"),
                                           QStringLiteral("anon"));
    // After setRuntimeValues, both getters return the runtime pair rather than what the build
    // supplied.
    QCOMPARE(AppEnvironmentConfig::supabaseUrl(), QStringLiteral("http://localhost:1"));
    QCOMPARE(AppEnvironmentConfig::supabaseAnonKey(), QStringLiteral("anon"));
}

VENDIMO_TEST_MAIN(AppEnvironmentConfigTest, QCoreApplication)
#include "app_environment_config_test.moc"
