/*
 * Tests the start-up order. Each test resets SupabaseBootstrap and the runtime configuration. An
 * invalid address must make initializeBackend throw StateError with the refusal text and log it,
 * and must make run return 1 with no visible window. Touching the client holder or the window's
 * auth repository before start-up must throw the "not called" StateError. A well-formed address
 * must open the client with no warning. Sessions go to a temporary directory with the system
 * keychain off.
 */
#include "app/app_startup.h"
#include "app/config/app_environment_config.h"
#include "app/vendimo_app.h"
#include "shared/data/auth_repository.h"
#include "shared/data/supabase_auth.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/errors/state_error.h"
#include "shared/widgets/ui_test_main.h"

#include "support/task_runner.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using testsupport::runTask;

// Lets std::function<void()> be a QTest data column.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

const QString invalidAddress = QStringLiteral("abc.example.co");
// A header line, then one "- " item per problem found by validation.
const QString refusal = QStringLiteral("Configuração de ambiente inválida:\n- "
                                       "SUPABASE_URL inválida: \"abc.example.co\".");
const QString notStarted = QStringLiteral("SupabaseBootstrap.initialize() não foi chamado.");

} // namespace

// The order of start-up: the backend client must open before anything is shown, and a
// refused configuration stops the program with one log line.
class AppStartupTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void invalidAddressIsRefusedWithTheLogLine();
    void refusedStartUpShowsNoWindow();
    void backendBeforeStartUpRaisesTheStateError_data();
    void backendBeforeStartUpRaisesTheStateError();
    void validAddressOpensTheClientQuietly();

private:
    SupabaseClientOptions isolatedOptions() const;

    QTemporaryDir m_sessions;
};

void AppStartupTest::init()
{
    // Resetting in both init and cleanup keeps each test independent of the ones run before it.
    SupabaseBootstrap::reset();
    AppEnvironmentConfig::clearRuntimeValues();
}

void AppStartupTest::cleanup()
{
    SupabaseBootstrap::reset();
    AppEnvironmentConfig::clearRuntimeValues();
}

SupabaseClientOptions AppStartupTest::isolatedOptions() const
{
    SupabaseClientOptions options;
    // Keeps sessions out of the system keychain and in a directory that is removed with the test
    // object.
    options.useSystemKeychain = false;
    options.sessionDirectory = m_sessions.path();
    return options;
}

void AppStartupTest::invalidAddressIsRefusedWithTheLogLine()
{
    AppEnvironmentConfig::setRuntimeValues(invalidAddress, QStringLiteral("k"));
    // The warning must appear exactly as built here: the prefix followed by the refusal text.
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("Falha ao inicializar o Supabase: ") + refusal));
    try {
        runTask(AppStartup::initializeBackend(isolatedOptions()));
        QFAIL("start-up went on with an invalid address");
    } catch (const StateError &error) {
        QCOMPARE(error.message(), refusal);
    }
    // A refused start must leave the bootstrap uninitialised.
    QVERIFY(!SupabaseBootstrap::isInitialized());
}

void AppStartupTest::refusedStartUpShowsNoWindow()
{
    AppEnvironmentConfig::setRuntimeValues(invalidAddress, QStringLiteral("k"));
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("Falha ao inicializar o Supabase: ") + refusal));

    // A refused start makes run return exit code 1.
    QCOMPARE(AppStartup::run(*qApp), 1);

    QVERIFY(!VendimoApp::instance());
    // On failure, the class name of the visible widget is printed.
    for (const QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), qPrintable(widget->metaObject()->className()));
}

void AppStartupTest::backendBeforeStartUpRaisesTheStateError_data()
{
    QTest::addColumn<std::function<void()>>("use");
    QTest::newRow("the client holder")
        << std::function<void()>([] { SupabaseBootstrap::client(); });
    QTest::newRow("the window's auth repository") << std::function<void()>([] {
        // The window is built inside the lambda, so a StateError thrown by its construction or by
        // currentUser is caught the same way.
        VendimoApp window;
        window.authRepository().currentUser();
    });
}

void AppStartupTest::backendBeforeStartUpRaisesTheStateError()
{
    QFETCH(std::function<void()>, use);
    try {
        use();
        QFAIL("the backend was reachable before start-up");
    } catch (const StateError &error) {
        QCOMPARE(error.message(), notStarted);
    }
}

void AppStartupTest::validAddressOpensTheClientQuietly()
{
    // Nothing listens there; opening the client does not need the network.
    AppEnvironmentConfig::setRuntimeValues(QStringLiteral("http://127.0.0.1:9"),
                                           QStringLiteral("k"));
    // Any warning that matches this pattern fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Falha ao inicializar")));
    SupabaseClientOptions options = isolatedOptions();
    options.storageKey = QStringLiteral("startup-test");

    runTask(AppStartup::initializeBackend(options));

    QVERIFY(SupabaseBootstrap::isInitialized());
    // The fresh session directory holds no session, so no user is signed in.
    QVERIFY(!SupabaseBootstrap::client().auth().currentUser());
}

VENDIMO_UI_TEST_MAIN(AppStartupTest)
#include "app_startup_test.moc"
