/*
 * Integration tests of the client's authentication against the real server. Each test first makes
 * a fresh confirmed account with createAccount. newClient then builds and initializes a client
 * whose session is stored in a shared temporary directory under a storage key, so clients with the
 * same key share a stored session; the restore, renewal and revocation tests rely on this.
 * EventLog records the events a client publishes, and an optional clock function shifts the time
 * the client sees, which simulates expiry without waiting. The tests cover sign-in and sign-out
 * events, error code mapping, the must-change-password flag, listener replay, session restore,
 * renewal and refresh-token revocation.
 */
#include "shared/data/session_store.h"
#include "shared/data/supabase_auth.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_client.h"

#include "shared/errors/auth_error.h"
#include "shared/errors/map_error.h"

#include "support/task_runner.h"
#include "support/test_backend_client.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <memory>

using testsupport::runTask;

namespace {

// The password createAccount sets; tests then sign in with it.
const QString kPassword = QStringLiteral("senha-forte-1");

// Records every authentication event of a client.
struct EventLog
{
    // Context object handed to subscribe together with the callback; it lives exactly as long as
    // the log.
    QObject receiver;
    QList<AuthState> events;

    void follow(SupabaseAuth &auth)
    {
        // The callback captures this, so the log must stay in place while it is subscribed.
        auth.subscribe(&receiver, [this](const AuthState &state) { events.append(state); });
    }
    // Counts the recorded events of one kind. For example, SignedIn, TokenRefreshed,
    // TokenRefreshed gives 2 for TokenRefreshed.
    int count(AuthChangeEvent event) const
    {
        int n = 0;
        for (const AuthState &state : events)
            n += state.event == event ? 1 : 0;
        return n;
    }
};

} // namespace

// The backend client's authentication against the real server.
class SupabaseAuthTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void signUpByCodeThenSignInWithPassword();
    void failuresAreMappedToTheirCodes();
    void mustChangePasswordFollowsTheMetadata();
    void newListenerFirstGetsTheLatestEvent();
    void secondInstanceRestoresTheSession();
    void expiringTokenIsRenewedBeforeARequest();
    void refreshTimerRenewsBeforeExpiry();
    void refreshTokenIsRejectedAfterSignOut();

private:
    std::unique_ptr<SupabaseClient> newClient(const QString &storageKey,
                                              std::function<qint64()> clock = {});
    // A confirmed account with a password, made through the code flow of the repository.
    void createAccount(const QString &email);

    QTemporaryDir m_sessions;
};

void SupabaseAuthTest::initTestCase()
{
    testsupport::useTestBackend();
    QVERIFY(m_sessions.isValid());
}

std::unique_ptr<SupabaseClient> SupabaseAuthTest::newClient(const QString &storageKey,
                                                            std::function<qint64()> clock)
{
    // Both the session directory and the storage key come from here. The tests that pre-seed a
    // session write it through a SessionStore on the same directory, using the storage key as the
    // store key.
    SupabaseClientOptions options = testsupport::isolatedOptions(m_sessions.path(), storageKey);
    options.clock = std::move(clock);
    auto client = std::make_unique<SupabaseClient>(testsupport::backendUrl(),
                                                   testsupport::backendAnonKey(), options);
    // Initialization is awaited before returning, so a restored session and its InitialSession
    // state are in place before any caller subscribes.
    runTask(client->initialize());
    return client;
}

void SupabaseAuthTest::createAccount(const QString &email)
{
    // A throwaway client with a random key, so creating the account leaves no stored session under
    // any key the tests use.
    auto client = newClient(QUuid::createUuid().toString(QUuid::Id128));
    SupabaseAuthRepository repository(client.get());
    const QDateTime requested = QDateTime::currentDateTime();
    // The address carries surrounding spaces and the code a leading space. The later sign-ins with
    // the bare address only work if the repository trims both. true allows a new account, and the
    // metadata sets the name and new_account fields checked later.
    runTask(repository.requestOtp(QStringLiteral("  ") + email + QStringLiteral(" "), true,
                                  QJsonObject{{QStringLiteral("name"), QStringLiteral("Ana")},
                                              {QStringLiteral("new_account"), true}}));
    const QString code = testsupport::waitForCode(email, requested);
    runTask(repository.verifyOtp(email, QStringLiteral(" ") + code));
    runTask(repository.setPassword(kPassword));
    // Signing out here leaves the account without an active session in this throwaway client; each
    // test signs in with its own client.
    runTask(repository.signOut());
}

void SupabaseAuthTest::signUpByCodeThenSignInWithPassword()
{
    const QString email = testsupport::uniqueEmail(QStringLiteral("signin"));
    createAccount(email);

    auto client = newClient(QStringLiteral("signin"));
    EventLog log;
    log.follow(client->auth());
    SupabaseAuthRepository repository(client.get());
    QVERIFY(!repository.currentUser());
    // The address has a leading space; the user's email is then compared with the lowercased
    // address.
    runTask(repository.signInWithPassword(QStringLiteral(" ") + email, kPassword));

    const std::optional<AuthUser> user = repository.currentUser();
    QVERIFY(user);
    QCOMPARE(user->email(), email.toLower());
    QCOMPARE(user->userMetadata().value(QLatin1String("name")).toString(), QStringLiteral("Ana"));
    QCOMPARE(user->userMetadata().value(QLatin1String("new_account")).toBool(), true);
    // Only the last event is checked, because subscribing may first replay an earlier state.
    QCOMPARE(log.events.last().event, AuthChangeEvent::SignedIn);
    QVERIFY(log.events.last().session);

    runTask(repository.signOut());
    QVERIFY(!repository.currentUser());
    QCOMPARE(log.events.last().event, AuthChangeEvent::SignedOut);
    QVERIFY(!log.events.last().session);
}

void SupabaseAuthTest::failuresAreMappedToTheirCodes()
{
    const QString email = testsupport::uniqueEmail(QStringLiteral("failures"));
    createAccount(email);
    auto client = newClient(QStringLiteral("failures"));
    SupabaseAuthRepository repository(client.get());

    try {
        runTask(repository.signInWithPassword(email, QStringLiteral("errada-123")));
        QFAIL("a wrong password must fail");
    } catch (const AuthError &error) {
        QCOMPARE(mapError(error).code(), QStringLiteral("invalid_credentials"));
    }
    try {
        runTask(repository.verifyOtp(email, QStringLiteral("000000")));
        QFAIL("a wrong code must fail");
    } catch (const AuthError &error) {
        const QString code = mapError(error).code();
        // Both codes are accepted, since a wrong code may be reported either way.
        QVERIFY2(code == QLatin1String("otp_invalid") || code == QLatin1String("otp_expired"),
                 qPrintable(error.message()));
    }
    try {
        // false forbids creating an account. The test demands only that the failure maps to some
        // known code, not which one.
        runTask(repository.requestOtp(testsupport::uniqueEmail(QStringLiteral("nobody")), false));
        QFAIL("a code for an unknown address without account creation must fail");
    } catch (const AuthError &error) {
        QVERIFY2(mapError(error).code() != QLatin1String("unknown"), qPrintable(error.message()));
    }
    QVERIFY(!repository.currentUser());
}

void SupabaseAuthTest::mustChangePasswordFollowsTheMetadata()
{
    const QString email = testsupport::uniqueEmail(QStringLiteral("mustchange"));
    createAccount(email);
    auto client = newClient(QStringLiteral("mustchange"));
    SupabaseAuthRepository repository(client.get());
    runTask(repository.signInWithPassword(email, kPassword));
    QVERIFY(!repository.mustChangePassword());

    // Only must_change_password is sent; the name check below shows it was merged into the
    // existing metadata, not replaced.
    runTask(repository.updateUserData(QJsonObject{{QStringLiteral("must_change_password"), true}}));
    QVERIFY(repository.mustChangePassword());
    // The metadata update merged: the name is still there.
    QCOMPARE(repository.currentUser()->userMetadata().value(QLatin1String("name")).toString(),
             QStringLiteral("Ana"));

    runTask(repository.setPassword(QStringLiteral("outra-senha-2")));
    QVERIFY(!repository.mustChangePassword());
    // Fetching the user from the server shows that setPassword also cleared the flag there, not
    // just locally.
    const AuthUser fromServer = runTask(client->auth().getUser());
    QVERIFY(!fromServer.userMetadata().value(QLatin1String("must_change_password")).toBool());

    runTask(repository.signOut());
    runTask(repository.signInWithPassword(email, QStringLiteral("outra-senha-2")));
    QVERIFY(repository.currentUser());
}

void SupabaseAuthTest::newListenerFirstGetsTheLatestEvent()
{
    const QString email = testsupport::uniqueEmail(QStringLiteral("listener"));
    createAccount(email);
    auto client = newClient(QStringLiteral("listener"));
    // Signed in before the repository exists, so its listener can only learn the state by replay.
    runTask(client->auth().signInWithPassword(email, kPassword));

    SupabaseAuthRepository repository(client.get());
    QList<AuthState> received;
    {
        QObject receiver;
        // The latest state is replayed during this call, so exactly one entry exists right after
        // it.
        repository.authStateChanges(&receiver, [&received](const AuthState &state) {
            received.append(state);
        });
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().event, AuthChangeEvent::SignedIn);
        QCOMPARE(received.first().session->user().email(), email.toLower());
    }
    // The listener went with its receiver.
    runTask(repository.signOut());
    // The receiver was destroyed at the end of the block, so the sign-out event was not appended.
    QCOMPARE(received.size(), 1);
}

void SupabaseAuthTest::secondInstanceRestoresTheSession()
{
    const QString email = testsupport::uniqueEmail(QStringLiteral("restore"));
    createAccount(email);
    QString userId;
    {
        // The first client is destroyed at the end of the block, leaving only its stored session
        // under "restore".
        auto first = newClient(QStringLiteral("restore"));
        const AuthSession session = runTask(first->auth().signInWithPassword(email, kPassword));
        userId = session.user().id();
    }
    auto second = newClient(QStringLiteral("restore"));
    EventLog log;
    log.follow(second->auth());
    // Exactly one event, the replayed InitialSession carrying the restored session.
    QCOMPARE(log.events.size(), 1);
    QCOMPARE(log.events.first().event, AuthChangeEvent::InitialSession);
    QVERIFY(log.events.first().session);
    QCOMPARE(log.events.first().session->user().id(), userId);
    // The restored tokens are accepted by the server.
    QCOMPARE(runTask(second->auth().getUser()).id(), userId);

    // A client with another storage key shares nothing.
    auto stranger = newClient(QStringLiteral("restore-other"));
    QVERIFY(!stranger->auth().currentSession());
}

void SupabaseAuthTest::expiringTokenIsRenewedBeforeARequest()
{
    const QString email = testsupport::uniqueEmail(QStringLiteral("renew"));
    createAccount(email);
    // Shared with the clock lambda, so the test can move the client's time after the client is
    // built.
    auto offset = std::make_shared<qint64>(0);
    auto client = newClient(QStringLiteral("renew"), [offset] {
        return QDateTime::currentSecsSinceEpoch() + *offset;
    });
    const AuthSession first = runTask(client->auth().signInWithPassword(email, kPassword));
    EventLog log;
    log.follow(client->auth());

    // Within the renewal margin of its expiry: the next request renews it first.
    *offset = first.expiresAt() - QDateTime::currentSecsSinceEpoch() - first.refreshMarginSeconds() + 1;
    const AuthUser user = runTask(client->auth().getUser());
    QCOMPARE(user.id(), first.user().id());
    QCOMPARE(log.count(AuthChangeEvent::TokenRefreshed), 1);
    QVERIFY(client->auth().currentSession());
    const AuthSession renewed = *client->auth().currentSession();
    // Renewal issued a new refresh token.
    QVERIFY(renewed.refreshToken() != first.refreshToken());

    // The renewed session is what a restart finds.
    *offset = 0;
    // The restarted client reads the store, so finding the renewed token proves the renewal was
    // persisted.
    auto restarted = newClient(QStringLiteral("renew"));
    QCOMPARE(restarted->auth().currentSession()->refreshToken(), renewed.refreshToken());
}

void SupabaseAuthTest::refreshTimerRenewsBeforeExpiry()
{
    const QString email = testsupport::uniqueEmail(QStringLiteral("timer"));
    createAccount(email);
    QJsonObject stored;
    qint64 margin = 0;
    {
        // Signs in only to obtain real tokens and the margin; the session's JSON is kept and this
        // client is then destroyed.
        auto source = newClient(QStringLiteral("timer-source"));
        const AuthSession session = runTask(source->auth().signInWithPassword(email, kPassword));
        margin = session.refreshMarginSeconds();
        stored = session.toJson();
    }
    // A stored session two seconds short of its renewal point: no request is made, the timer
    // alone renews it.
    const qint64 oldExpiry = QDateTime::currentSecsSinceEpoch() + margin + 2;
    stored.insert(QStringLiteral("expires_at"), oldExpiry);
    {
        SessionStore::Options storeOptions;
        storeOptions.useKeychain = false;
        storeOptions.directory = m_sessions.path();
        SessionStore store(storeOptions);
        // Written under "timer" in the shared directory, where the client with storage key "timer"
        // looks on start.
        runTask(store.save(QStringLiteral("timer"), QJsonDocument(stored).toJson(QJsonDocument::Compact)));
    }
    auto client = newClient(QStringLiteral("timer"));
    EventLog log;
    log.follow(client->auth());
    // No renewal happened during initialization, since the renewal point was still 2 seconds away.
    QCOMPARE(log.count(AuthChangeEvent::TokenRefreshed), 0);
    // Polls for up to 8000 ms while the event loop runs, giving the refresh timer time to fire.
    QTRY_VERIFY_WITH_TIMEOUT(log.count(AuthChangeEvent::TokenRefreshed) == 1, 8000);
    QVERIFY(client->auth().currentSession()->expiresAt() > oldExpiry);
    // Renewed once, not in a loop.
    QTest::qWait(1500);
    QCOMPARE(log.count(AuthChangeEvent::TokenRefreshed), 1);
}

void SupabaseAuthTest::refreshTokenIsRejectedAfterSignOut()
{
    const QString email = testsupport::uniqueEmail(QStringLiteral("revoked"));
    createAccount(email);
    QJsonObject oldSession;
    {
        auto client = newClient(QStringLiteral("revoked-first"));
        const AuthSession session = runTask(client->auth().signInWithPassword(email, kPassword));
        oldSession = session.toJson();
        // Signs out after keeping a copy of the session, so its tokens are the ones the test later
        // presents.
        runTask(client->auth().signOut());
    }
    // Another instance finds the signed-out session's tokens, about to expire.
    {
        SessionStore::Options storeOptions;
        storeOptions.useKeychain = false;
        storeOptions.directory = m_sessions.path();
        SessionStore store(storeOptions);
        runTask(store.save(QStringLiteral("revoked-second"),
                           QJsonDocument(oldSession).toJson(QJsonDocument::Compact)));
    }
    // The second client's clock is frozen at the old expiry, so the stored session needs renewal
    // as soon as the client starts.
    const qint64 expiresAt = oldSession.value(QLatin1String("expires_at")).toInteger();
    auto client = newClient(QStringLiteral("revoked-second"), [expiresAt] { return expiresAt; });

    // The renewal at start was refused, so the session is gone: locally and from the store.
    QVERIFY(!client->auth().currentSession());
    // The latest state is still InitialSession, but it now carries no session.
    QCOMPARE(client->auth().latestState()->event, AuthChangeEvent::InitialSession);
    QVERIFY(!client->auth().latestState()->session);
    // A fresh client under the same key also finds nothing, so the refused session was removed
    // from the store too.
    auto again = newClient(QStringLiteral("revoked-second"));
    QVERIFY(!again->auth().currentSession());
}

VENDIMO_TEST_MAIN(SupabaseAuthTest, QCoreApplication)
#include "supabase_auth_test.moc"
