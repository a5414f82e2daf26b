/*
 * Checks how the backend client and its start-up holder fail when no working server is reachable.
 * Each test starts and ends with the holder and the runtime address cleared, so the process-wide
 * client from one test never carries into the next. Sessions go to a temporary directory with the
 * system keychain off. Network failures are produced locally: a port with no listener, and a local
 * server that accepts connections but never replies. Each failure is passed through mapError to
 * check the code the app would see.
 */
#include "shared/data/supabase_auth.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_client.h"

#include "app/config/app_environment_config.h"
#include "shared/errors/map_error.h"
#include "shared/errors/network_error.h"
#include "shared/errors/state_error.h"
#include "shared/errors/timeout_error.h"

#include "support/task_runner.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace std::chrono_literals;
using testsupport::runTask;

// Failures of the backend client that need no backend: unreachable and silent servers, and
// the start-up holder's errors.
class SupabaseClientOfflineTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void clientBeforeStartUpIsAStateError();
    void invalidAddressStopsStartUp();
    void startUpWithoutStoredSessionPublishesSignedOutState();
    void closedPortMapsToOffline();
    void silentServerMapsToTimeout();

private:
    // Builds options that keep session storage inside the test's temporary directory instead of
    // the system keychain, so tests neither read nor leave a real stored session.
    SupabaseClientOptions isolatedOptions();

    // Created once per test object and removed with it; every test that calls isolatedOptions
    // shares this directory.
    QTemporaryDir m_sessionDirectory;
};

void SupabaseClientOfflineTest::init()
{
    // Both the holder and the runtime values are global, so they are cleared here before each test
    // and again in cleanup after it.
    SupabaseBootstrap::reset();
    AppEnvironmentConfig::clearRuntimeValues();
}

void SupabaseClientOfflineTest::cleanup()
{
    SupabaseBootstrap::reset();
    AppEnvironmentConfig::clearRuntimeValues();
}

SupabaseClientOptions SupabaseClientOfflineTest::isolatedOptions()
{
    SupabaseClientOptions options;
    options.useSystemKeychain = false;
    options.sessionDirectory = m_sessionDirectory.path();
    return options;
}

void SupabaseClientOfflineTest::clientBeforeStartUpIsAStateError()
{
    try {
        // Asking for the client before initialize has run must throw rather than hand back an
        // unset client.
        SupabaseBootstrap::client();
        QFAIL("expected a state error");
    } catch (const StateError &error) {
        QCOMPARE(error.message(), QStringLiteral("SupabaseBootstrap.initialize() não foi chamado."));
        // A state error has no mapped code of its own and falls to "unknown".
        QCOMPARE(mapError(error).code(), QStringLiteral("unknown"));
    }
}

void SupabaseClientOfflineTest::invalidAddressStopsStartUp()
{
    // The address lacks a scheme, so validation rejects it; the message lists each bad setting on
    // its own "- " line after a header.
    AppEnvironmentConfig::setRuntimeValues(QStringLiteral("abc.example.co"), QStringLiteral("k"));
    try {
        runTask(SupabaseBootstrap::initialize(isolatedOptions()));
        QFAIL("expected a state error");
    } catch (const StateError &error) {
        QCOMPARE(error.message(), QStringLiteral("Configuração de ambiente inválida:\n- "
                                                 "SUPABASE_URL inválida: \"abc.example.co\"."));
    }
    // A failed start-up leaves the holder uninitialized, so a later initialize can try again.
    QVERIFY(!SupabaseBootstrap::isInitialized());
}

void SupabaseClientOfflineTest::startUpWithoutStoredSessionPublishesSignedOutState()
{
    AppEnvironmentConfig::setRuntimeValues(QStringLiteral("http://127.0.0.1:9"), QStringLiteral("k"));
    SupabaseClientOptions options = isolatedOptions();
    // No session was ever saved under this key in the fresh directory, so start-up finds nothing
    // to restore.
    options.storageKey = QStringLiteral("empty-store");
    runTask(SupabaseBootstrap::initialize(options));
    QVERIFY(SupabaseBootstrap::isInitialized());
    SupabaseClient &first = SupabaseBootstrap::client();
    // A second initialize on an initialized holder keeps the same client, which is checked by
    // comparing addresses.
    runTask(SupabaseBootstrap::initialize(options));
    QCOMPARE(&SupabaseBootstrap::client(), &first);

    QList<AuthState> events;
    QObject receiver;
    // Subscribing delivers the current state at once: one InitialSession event, with no session
    // since none was stored.
    first.auth().subscribe(&receiver, [&events](const AuthState &state) { events.append(state); });
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().event, AuthChangeEvent::InitialSession);
    QVERIFY(!events.first().session);
}

void SupabaseClientOfflineTest::closedPortMapsToOffline()
{
    // Listening on port 0 lets the system pick a free port; the server is destroyed at the end of
    // the block, leaving that port with no listener.
    quint16 port = 0;
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        port = server.serverPort();
    }
    SupabaseClient client(QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("k"),
                          isolatedOptions());
    try {
        runTask(client.rpc(QStringLiteral("get_session_context")));
        QFAIL("expected a network error");
    } catch (const NetworkError &error) {
        QCOMPARE(mapError(error).code(), QStringLiteral("ERR_OFFLINE"));
    }
    try {
        runTask(client.auth().signInWithPassword(QStringLiteral("a@b.c"), QStringLiteral("secret1")));
        // The sign-in path is caught as std::exception so the test pins only the mapped code, not
        // which error type the auth call raises.
        QFAIL("expected a network error");
    } catch (const std::exception &error) {
        QCOMPARE(mapError(error).code(), QStringLiteral("ERR_OFFLINE"));
    }
}

void SupabaseClientOfflineTest::silentServerMapsToTimeout()
{
    // Accepts connections and never answers.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Accepted sockets are kept here so the connections stay open with no reply; they are children
    // of the server and go with it.
    QList<QTcpSocket *> held;
    connect(&server, &QTcpServer::newConnection, this, [&server, &held] {
        while (QTcpSocket *socket = server.nextPendingConnection())
            held.append(socket);
    });
    SupabaseClientOptions options = isolatedOptions();
    // A short transfer timeout lets the silent server trip it quickly; the 3000 ms bound below
    // shows this setting, not a longer default, ended the call.
    options.transferTimeout = 300ms;
    SupabaseClient client(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()),
                          QStringLiteral("k"), options);
    QElapsedTimer clock;
    clock.start();
    try {
        runTask(client.from(QStringLiteral("app_config")).select().rows());
        QFAIL("expected a time-out");
    } catch (const TimeoutError &error) {
        QCOMPARE(mapError(error).code(), QStringLiteral("ERR_TIMEOUT"));
    }
    QVERIFY(clock.elapsed() < 3000);
}

VENDIMO_TEST_MAIN(SupabaseClientOfflineTest, QCoreApplication)
#include "supabase_client_offline_test.moc"
