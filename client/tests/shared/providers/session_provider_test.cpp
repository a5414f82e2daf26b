/*
 * Tests SessionProvider's load outcomes, its rule for overlapping loads, reload and clear
 * behaviour, and permission checks, using a scripted SessionRepository and a fixed AuthRepository.
 * ScriptedSessionRepository takes one Answer per call from a queue for each method. An Answer
 * either returns a context or rethrows a stored exception, and it may first wait on a Gate until
 * the test opens it, which holds a load mid-flight and lets loads finish in a chosen order.
 * MetadataAuthRepository only supplies a signed-in user whose new_account flag the test sets. Each
 * test builds a provider, calls load() and maybe clear(), opens gates, calls settle(), then checks
 * status, context, failure and the count of changed signals.
 */
#include "shared/providers/session_provider.h"

#include "shared/data/auth_repository.h"
#include "shared/data/session_repository.h"
#include "shared/errors/backend_error.h"
#include "shared/errors/timeout_error.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <deque>
#include <memory>

namespace {

// Opens once; a scripted answer waits on it until the test releases it.
class Gate : public QObject
{
    Q_OBJECT

public:
    // Sets the flag before emitting, so a waiter that reaches waitFor after the signal has fired
    // sees the gate as open and does not hang.
    void open()
    {
        m_open = true;
        emit opened();
    }
    bool isOpen() const { return m_open; }

signals:
    void opened();

private:
    // Once set it stays true; nothing closes a gate.
    bool m_open = false;
};

// One scripted answer: a context, or a failure raised as the backend client would raise it.
struct Answer
{
    // Read only when error is empty. acceptInvitation never reads it, so Answer{} is a plain
    // success for an invitation.
    std::optional<SessionContext> context;
    std::exception_ptr error;
    // Shared so the test can keep its own handle and open the gate after the answer has been
    // queued.
    std::shared_ptr<Gate> gate; // none: answers at once
};

// Builds the context through the same fromJson path the provider receives, with organization.id,
// is_admin and permissions. By default the user is not an admin and has no permissions.
SessionContext contextOf(const QString &organizationId, bool isAdmin = false,
                         QStringList permissions = {})
{
    return SessionContext::fromJson(
        {{QStringLiteral("organization"), QJsonObject{{QStringLiteral("id"), organizationId}}},
         {QStringLiteral("is_admin"), isAdmin},
         {QStringLiteral("permissions"), QJsonArray::fromStringList(permissions)}});
}

// A failure whose code the provider is expected to report back unchanged as failure()->code(), as
// the data rows check.
Answer backendCode(const QString &code)
{
    return {std::nullopt, std::make_exception_ptr(BackendError(code, QStringLiteral("P0001"))), {}};
}

class ScriptedSessionRepository : public SessionRepository
{
public:
    // Each call consumes the front entry, so the first call gets the first answer whatever order
    // the gates open in.
    std::deque<Answer> contexts;
    std::deque<Answer> invitations;
    // Counted when a call starts, before any gate wait, so a held load is already counted.
    int contextCalls = 0;
    int invitationCalls = 0;

    QCoro::Task<SessionContext> loadContext() override
    {
        ++contextCalls;
        // The answer is taken at call time, not when the gate opens. In the overlap test this pins
        // the first load to "older" and the second to "newer".
        const Answer answer = next(contexts);
        co_await waitFor(answer.gate);
        if (answer.error)
            std::rethrow_exception(answer.error);
        co_return *answer.context;
    }

    QCoro::Task<void> acceptInvitation() override
    {
        ++invitationCalls;
        const Answer answer = next(invitations);
        co_await waitFor(answer.gate);
        if (answer.error)
            std::rethrow_exception(answer.error);
    }

    QCoro::Task<void> createOwnOrganization(QString, QString) override { co_return; }

private:
    // An empty queue yields a failure with code "unscripted call", so an extra call shows up as a
    // wrong failure code.
    static Answer next(std::deque<Answer> &answers)
    {
        if (answers.empty())
            return backendCode(QStringLiteral("unscripted call"));
        Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // The gate is passed by value so it stays alive across the suspension. A null or already-open
    // gate returns without suspending; otherwise the coroutine resumes on opened.
    static QCoro::Task<void> waitFor(std::shared_ptr<Gate> gate)
    {
        if (gate && !gate->isOpen())
            co_await qCoro(gate.get(), &Gate::opened);
    }
};

// Only the signed-in user's metadata matters to the provider.
class MetadataAuthRepository : public AuthRepository
{
public:
    // Read each time currentUser is called, so a value set before load decides the no-invitation
    // branch: NeedsSetup when true, Error when false.
    bool newAccount = false;

    QCoro::Task<void> signInWithPassword(QString, QString) override { co_return; }
    QCoro::Task<void> signOut() override { co_return; }
    std::optional<AuthUser> currentUser() const override
    {
        return AuthUser::fromJson(
            {{QStringLiteral("id"), QStringLiteral("u1")},
             {QStringLiteral("user_metadata"),
              QJsonObject{{QStringLiteral("new_account"), newAccount}}}});
    }
    // Returns an empty connection and never calls the callback, so the provider sees no auth-state
    // change during a test.
    QMetaObject::Connection authStateChanges(QObject *,
                                             std::function<void(const AuthState &)>) override
    {
        return {};
    }
    bool mustChangePassword() const override { return false; }
    QCoro::Task<void> requestOtp(QString, bool, std::optional<QJsonObject>) override { co_return; }
    QCoro::Task<void> verifyOtp(QString, QString) override { co_return; }
    QCoro::Task<void> setPassword(QString) override { co_return; }
    QCoro::Task<void> updateUserData(QJsonObject) override { co_return; }
};

// Runs pending events so coroutines resumed by a gate or a finished task run to their end, then
// performs pending deferred deletions before the assertions.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Needed so QTest data columns can hold SessionStatus and QList<Answer>.
Q_DECLARE_METATYPE(SessionStatus)
Q_DECLARE_METATYPE(Answer)

// SessionProvider's load outcomes and its generation rule, on a repository the test scripts.
class SessionProviderTest : public QObject
{
    Q_OBJECT

private slots:
    void loadEndsInTheStatusOfItsPath_data();
    void loadEndsInTheStatusOfItsPath();
    void onlyTheLatestOfOverlappingLoadsIsApplied_data();
    void onlyTheLatestOfOverlappingLoadsIsApplied();
    void reloadKeepsThePreviousContextUntilItEnds();
    void clearDropsALoadStillRunning();
    void hasPermission_data();
    void hasPermission();
};

// Each row gives the queued read and invitation answers, the new_account flag, and the expected
// status, failure code (empty when none) and number of context reads.
void SessionProviderTest::loadEndsInTheStatusOfItsPath_data()
{
    QTest::addColumn<QList<Answer>>("contexts");
    QTest::addColumn<QList<Answer>>("invitations");
    QTest::addColumn<bool>("newAccount");
    QTest::addColumn<SessionStatus>("status");
    QTest::addColumn<QString>("failureCode");
    QTest::addColumn<int>("contextCalls");

    const Answer ok{contextOf(QStringLiteral("o1")), {}, {}};
    const Answer noProfile = backendCode(QStringLiteral("ERR_NO_PROFILE"));
    const Answer noInvitation = backendCode(QStringLiteral("ERR_NO_INVITATION"));

    QTest::newRow("context-loaded") << QList<Answer>{ok} << QList<Answer>{} << false
                                    << SessionStatus::Authenticated << QString() << 1;
    QTest::newRow("blocked-member") << QList<Answer>{backendCode(QStringLiteral("ERR_USER_BLOCKED"))}
                                    << QList<Answer>{} << false << SessionStatus::Error
                                    << QStringLiteral("ERR_USER_BLOCKED") << 1;
    // A TimeoutError, unlike a BackendError, carries no code of its own; the provider is expected
    // to map it to ERR_TIMEOUT.
    QTest::newRow("time-out-mapped")
        << QList<Answer>{{std::nullopt, std::make_exception_ptr(TimeoutError(QStringLiteral("slow"))), {}}}
        << QList<Answer>{} << false << SessionStatus::Error << QStringLiteral("ERR_TIMEOUT") << 1;
    // First read fails with ERR_NO_PROFILE, the invitation is accepted, and a second read returns
    // the context. Result: Authenticated with two reads.
    QTest::newRow("invited-joins-then-reads-again")
        << QList<Answer>{noProfile, ok} << QList<Answer>{Answer{}} << false
        << SessionStatus::Authenticated << QString() << 2;
    QTest::newRow("new-account-without-invitation-sets-up")
        << QList<Answer>{noProfile} << QList<Answer>{noInvitation} << true
        << SessionStatus::NeedsSetup << QString() << 1;
    QTest::newRow("existing-account-without-invitation-fails")
        << QList<Answer>{noProfile} << QList<Answer>{noInvitation} << false << SessionStatus::Error
        << QStringLiteral("ERR_NO_INVITATION") << 1;
    // Once the invitation is accepted, the second read's failure decides the outcome even for a
    // new account.
    QTest::newRow("joined-but-second-read-fails")
        << QList<Answer>{noProfile, backendCode(QStringLiteral("ERR_ORG_SUSPENDED"))}
        << QList<Answer>{Answer{}} << true << SessionStatus::Error
        << QStringLiteral("ERR_ORG_SUSPENDED") << 2;
}

void SessionProviderTest::loadEndsInTheStatusOfItsPath()
{
    QFETCH(QList<Answer>, contexts);
    QFETCH(QList<Answer>, invitations);
    QFETCH(bool, newAccount);
    QFETCH(SessionStatus, status);
    QFETCH(QString, failureCode);
    QFETCH(int, contextCalls);

    ScriptedSessionRepository sessions;
    // The rows carry QList because QTest columns need a registered type; they are copied into the
    // repository's deques here.
    sessions.contexts.assign(contexts.begin(), contexts.end());
    sessions.invitations.assign(invitations.begin(), invitations.end());
    MetadataAuthRepository auth;
    auth.newAccount = newAccount;
    SessionProvider provider(sessions, auth);
    // Created before load so both the start and the end notification are counted.
    QSignalSpy changes(&provider, &SessionProvider::changed);

    provider.load();
    settle();

    QCOMPARE(provider.status(), status);
    // A context is present exactly when the status is Authenticated, including in the NeedsSetup
    // and Error rows.
    QCOMPARE(provider.context().has_value(), status == SessionStatus::Authenticated);
    QCOMPARE(provider.failure() ? provider.failure()->code() : QString(), failureCode);
    if (provider.failure())
        QVERIFY(!provider.failure()->message().isEmpty());
    QCOMPARE(sessions.contextCalls, contextCalls);
    // One notification when the load starts, one when it ends.
    QCOMPARE(changes.count(), 2);
}

void SessionProviderTest::onlyTheLatestOfOverlappingLoadsIsApplied_data()
{
    QTest::addColumn<bool>("olderAnswersFirst");
    QTest::newRow("older-answers-first") << true;
    QTest::newRow("newer-answers-first") << false;
}

void SessionProviderTest::onlyTheLatestOfOverlappingLoadsIsApplied()
{
    QFETCH(bool, olderAnswersFirst);

    ScriptedSessionRepository sessions;
    const auto older = std::make_shared<Gate>();
    const auto newer = std::make_shared<Gate>();
    sessions.contexts = {{contextOf(QStringLiteral("older")), {}, older},
                         {contextOf(QStringLiteral("newer")), {}, newer}};
    MetadataAuthRepository auth;
    SessionProvider provider(sessions, auth);

    provider.load();
    provider.load();
    // Created after both loads have started, so their Loading notifications are excluded and only
    // applied outcomes are counted.
    QSignalSpy changes(&provider, &SessionProvider::changed);
    QCOMPARE(provider.status(), SessionStatus::Loading);

    (olderAnswersFirst ? older : newer)->open();
    settle();
    if (olderAnswersFirst) {
        // The stale answer is dropped without a notification.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(provider.status(), SessionStatus::Loading);
        QVERIFY(!provider.context());
    }
    (olderAnswersFirst ? newer : older)->open();
    settle();

    // In both orders the final state comes from the second load. When the newer answer comes
    // first, the older one arriving later must not overwrite it.
    QCOMPARE(provider.status(), SessionStatus::Authenticated);
    QVERIFY(provider.context());
    QCOMPARE(provider.context()->organizationId(), QStringLiteral("newer"));
    // Exactly one notification, for the newer answer. The older answer produces none whether it
    // arrives before or after.
    QCOMPARE(changes.count(), 1);
}

void SessionProviderTest::reloadKeepsThePreviousContextUntilItEnds()
{
    ScriptedSessionRepository sessions;
    const auto reload = std::make_shared<Gate>();
    // The first read answers at once with view_stock. The reload is held by a gate and then fails
    // with ERR_USER_BLOCKED.
    sessions.contexts = {{contextOf(QStringLiteral("o1"), false, {QStringLiteral("view_stock")}), {}, {}},
                         {std::nullopt,
                          std::make_exception_ptr(BackendError(QStringLiteral("ERR_USER_BLOCKED"),
                                                               QStringLiteral("P0001"))),
                          reload}};
    MetadataAuthRepository auth;
    SessionProvider provider(sessions, auth);
    provider.load();
    settle();
    QCOMPARE(provider.status(), SessionStatus::Authenticated);

    provider.load();
    QCOMPARE(provider.status(), SessionStatus::Loading);
    // During the reload the status is Loading, but the previous context and its permissions stay
    // readable.
    QVERIFY(provider.context());
    QVERIFY(provider.hasPermission(QStringLiteral("view_stock")));

    reload->open();
    settle();
    QCOMPARE(provider.status(), SessionStatus::Error);
    // A failed reload drops the previous context, so permissions it granted are gone too.
    QVERIFY(!provider.context());
    QVERIFY(!provider.hasPermission(QStringLiteral("view_stock")));
    // Checks that a backend code is turned into the provider's fixed message text for that code.
    QCOMPARE(provider.failure()->message(), QStringLiteral("Usuário bloqueado. Contate o administrador."));
}

void SessionProviderTest::clearDropsALoadStillRunning()
{
    ScriptedSessionRepository sessions;
    const auto gate = std::make_shared<Gate>();
    // An admin context, which grants any code according to the hasPermission rows.
    sessions.contexts = {{contextOf(QStringLiteral("o1"), true), {}, gate}};
    MetadataAuthRepository auth;
    SessionProvider provider(sessions, auth);
    provider.load();
    provider.clear();
    QCOMPARE(provider.status(), SessionStatus::Unknown);

    // A sign-out while the snapshot was loading must not bring the old user's session back.
    gate->open();
    settle();
    QCOMPARE(provider.status(), SessionStatus::Unknown);
    QVERIFY(!provider.context());
    // Because an applied admin context would grant this code, false here shows the late answer was
    // discarded rather than applied.
    QVERIFY(!provider.hasPermission(QStringLiteral("view_products")));
}

void SessionProviderTest::hasPermission_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("granted");

    QTest::newRow("admin-with-empty-list") << QByteArray(R"({"is_admin": true, "permissions": []})")
                                           << QStringLiteral("manage_settings") << true;
    QTest::newRow("member-with-the-code")
        << QByteArray(R"({"permissions": ["view_costs"]})") << QStringLiteral("view_costs") << true;
    QTest::newRow("member-without-the-code")
        << QByteArray(R"({"permissions": ["view_costs"]})") << QStringLiteral("view_stock") << false;
    // is_owner alone grants nothing; only is_admin grants codes that are missing from the list.
    QTest::newRow("owner-is-not-admin")
        << QByteArray(R"({"is_owner": true, "permissions": []})") << QStringLiteral("view_stock")
        << false;
}

void SessionProviderTest::hasPermission()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, code);
    QFETCH(bool, granted);

    ScriptedSessionRepository sessions;
    // The JSON has no organization key; only is_admin and permissions matter to hasPermission.
    sessions.contexts = {{SessionContext::fromJson(QJsonDocument::fromJson(json).object()), {}, {}}};
    MetadataAuthRepository auth;
    SessionProvider provider(sessions, auth);
    // With no context loaded yet, nothing is granted, even in the admin row.
    QVERIFY(!provider.hasPermission(code));
    provider.load();
    settle();
    QCOMPARE(provider.hasPermission(code), granted);
}


VENDIMO_TEST_MAIN(SessionProviderTest, QCoreApplication)
#include "session_provider_test.moc"
