#include "shared/repositories/app_config_repository.h"

#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_client.h"

#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/test_backend_client.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

using testsupport::runTask;

// The configuration row through the real backend, whose column grants decide what a client
// without a session may read.
class AppConfigRepositoryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void publicSettingsAreReadWithoutASession();
    void announcementIsReadWithASession();

private:
    std::unique_ptr<SupabaseClient> openClient(const QString &key);

    QTemporaryDir m_sessions;
};

void AppConfigRepositoryTest::initTestCase()
{
    QVERIFY(m_sessions.isValid());
    testsupport::useTestBackend();
}

void AppConfigRepositoryTest::cleanup()
{
    vendimo::test::sql("update public.app_config set maintenance_message = '', privacy_url = '', "
                       "terms_url = '', download_link = '', "
                       "versao_minima_obrigatoria_windows = '', versao_atual_loja_windows = '', "
                       "versao_minima_obrigatoria_android = '' where id = 1");
}

std::unique_ptr<SupabaseClient> AppConfigRepositoryTest::openClient(const QString &key)
{
    auto client
        = std::make_unique<SupabaseClient>(testsupport::backendUrl(), testsupport::backendAnonKey(),
                                           testsupport::isolatedOptions(m_sessions.path(), key));
    runTask(client->initialize());
    return client;
}

void AppConfigRepositoryTest::publicSettingsAreReadWithoutASession()
{
    // Each column its own value, so a column read into the wrong field shows. The maintenance
    // switch stays off: other tests sign in meanwhile.
    vendimo::test::sql(
        "update public.app_config set maintenance_message = 'volta já', "
        "privacy_url = 'https://p.example', terms_url = 'https://t.example', "
        "download_link = 'https://d.example', versao_minima_obrigatoria_windows = '1.2.3', "
        "versao_atual_loja_windows = '4.5.6', versao_minima_obrigatoria_android = '9.9.9' "
        "where id = 1");
    const auto client = openClient(QStringLiteral("anonymous"));
    const AppConfigRepository repository(client.get());

    // A column the signed-out role may not read would fail the whole read here.
    const std::optional<AppConfig> config = runTask(repository.publicSettings());
    QVERIFY(config);
    QCOMPARE(config->maintenanceEnabled, false);
    QCOMPARE(config->maintenanceMessage, QStringLiteral("volta já"));
    QCOMPARE(config->privacyUrl, QStringLiteral("https://p.example"));
    QCOMPARE(config->termsUrl, QStringLiteral("https://t.example"));
    QCOMPARE(config->downloadLink, QStringLiteral("https://d.example"));
    QCOMPARE(config->minimumVersion, QStringLiteral("1.2.3"));
    QCOMPARE(config->latestVersion, QStringLiteral("4.5.6"));
}

void AppConfigRepositoryTest::announcementIsReadWithASession()
{
    const QString email = testsupport::createAccount(m_sessions.path(), QStringLiteral("config"),
                                                     QStringLiteral("secret123"));
    const auto client = openClient(QStringLiteral("signed-in"));
    runTask(SupabaseAuthRepository(client.get())
                .signInWithPassword(email, QStringLiteral("secret123")));
    const AppConfigRepository repository(client.get());
    // The notices test may set the announcement meanwhile; only that the read is allowed and
    // trimmed is this test's concern.
    const QString announcement = runTask(repository.notificationsAnnouncement());
    QCOMPARE(announcement, announcement.trimmed());
}

VENDIMO_TEST_MAIN(AppConfigRepositoryTest, QCoreApplication)
#include "app_config_repository_test.moc"
