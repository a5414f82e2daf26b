/*
 * Runs SessionProvider against the test backend's real session procedures. Each test signs in a
 * unique e-mail through the e-mail code flow, builds the client, the auth repository, the session
 * repository and the provider in that order, then loads and checks the status, the context and the
 * failure. Some tests change backend rows with direct SQL to create blocked members and
 * invitations. runTask drives each coroutine to completion, so every step has finished before the
 * next one starts.
 */
#include "shared/providers/session_provider.h"

#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_client.h"
#include "shared/data/supabase_session_repository.h"

#include "support/task_runner.h"
#include "support/test_backend_client.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using testsupport::runTask;

// One signed-in user of the test backend with the session objects the program builds for it.
struct SignedInUser
{
    QString email;
    // Declared first so it is destroyed last; the repositories below keep its raw pointer.
    std::unique_ptr<SupabaseClient> client;
    std::unique_ptr<SupabaseAuthRepository> auth;
    std::unique_ptr<SupabaseSessionRepository> sessions;
    // Holds references to *sessions and *auth, so it is declared after them and destroyed before
    // them.
    std::unique_ptr<SessionProvider> provider;
};

// SessionProvider against the real session procedures: each path a user can take at sign-in.
class SessionProviderBackendTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ownerOfACreatedOrganizationIsAuthenticatedWithEveryCode();
    void newAccountWithoutInvitationNeedsSetup();
    void existingAccountWithoutInvitationEndsInError();
    void blockedMemberEndsInError();
    void invitedAccountJoinsWithItsCodes();
    void unreachableBackendEndsOfflineWithoutCallingIt();

private:
    // Signs in by e-mail code; newAccount is what sign-up writes into the metadata.
    SignedInUser signIn(const QString &email, bool newAccount);
    // Runs load to completion and returns the provider's status afterwards.
    static SessionStatus loaded(SignedInUser &user);

    // Every client's isolated options are built on this path; QTemporaryDir removes it when the
    // test object is destroyed.
    QTemporaryDir m_sessions;
};

void SessionProviderBackendTest::initTestCase()
{
    // Points the runtime configuration at the test backend; the offline test calls it again to
    // restore that address.
    testsupport::useTestBackend();
    QVERIFY(m_sessions.isValid());
}

SignedInUser SessionProviderBackendTest::signIn(const QString &email, bool newAccount)
{
    SignedInUser user;
    user.email = email;
    user.client = std::make_unique<SupabaseClient>(
        testsupport::backendUrl(), testsupport::backendAnonKey(),
        testsupport::isolatedOptions(m_sessions.path(), user.email));
    // The client is initialized before any repository is built on it.
    runTask(user.client->initialize());
    user.auth = std::make_unique<SupabaseAuthRepository>(user.client.get());
    QJsonObject metadata{{QStringLiteral("name"), QStringLiteral("Ana")}};
    // new_account is added only for new accounts; the rest of this file shows that with it a user
    // without an invitation needs setup, and without it ends in ERR_NO_INVITATION.
    if (newAccount)
        metadata.insert(QStringLiteral("new_account"), true);
    // The time is taken before the code is requested, and waitForCode receives it together with
    // the address.
    const QDateTime requested = QDateTime::currentDateTime();
    runTask(user.auth->requestOtp(user.email, true, metadata));
    runTask(user.auth->verifyOtp(user.email, testsupport::waitForCode(user.email, requested)));
    user.sessions = std::make_unique<SupabaseSessionRepository>(user.client.get());
    user.provider = std::make_unique<SessionProvider>(*user.sessions, *user.auth);
    return user;
}

SessionStatus SessionProviderBackendTest::loaded(SignedInUser &user)
{
    runTask(user.provider->load());
    return user.provider->status();
}

void SessionProviderBackendTest::ownerOfACreatedOrganizationIsAuthenticatedWithEveryCode()
{
    SignedInUser owner = signIn(testsupport::uniqueEmail(QStringLiteral("owner")), true);
    // Both names carry stray spaces, and the context is expected to hold them trimmed.
    runTask(owner.sessions->createOwnOrganization(QStringLiteral("  Loja da Ana "),
                                                  QStringLiteral(" Ana Souza ")));
    QSignalSpy changes(owner.provider.get(), &SessionProvider::changed);

    QCOMPARE(loaded(owner), SessionStatus::Authenticated);
    // One load is expected to emit changed twice.
    QCOMPARE(changes.count(), 2);
    const SessionContext &context = *owner.provider->context();
    QCOMPARE(context.organizationName(), QStringLiteral("Loja da Ana"));
    QCOMPARE(context.name(), QStringLiteral("Ana Souza"));
    QCOMPARE(context.email(), owner.email);
    QVERIFY(!context.organizationId().isEmpty());
    QVERIFY(!context.profileId().isEmpty());
    QVERIFY(context.isAdmin());
    QVERIFY(context.isOwner());
    QCOMPARE(context.memberCount(), 1);
    // The owner is expected to hold all 27 permission codes of the test backend, manage_settings
    // among them.
    QCOMPARE(context.permissions().size(), 27);
    QVERIFY(owner.provider->hasPermission(QStringLiteral("manage_settings")));
    QVERIFY(!owner.provider->failure());
}

void SessionProviderBackendTest::newAccountWithoutInvitationNeedsSetup()
{
    SignedInUser user = signIn(testsupport::uniqueEmail(QStringLiteral("setup")), true);
    QCOMPARE(loaded(user), SessionStatus::NeedsSetup);
    QVERIFY(!user.provider->context());
    QVERIFY(!user.provider->failure());
}

void SessionProviderBackendTest::existingAccountWithoutInvitationEndsInError()
{
    SignedInUser user = signIn(testsupport::uniqueEmail(QStringLiteral("stranger")), false);
    QCOMPARE(loaded(user), SessionStatus::Error);
    QVERIFY(!user.provider->context());
    QCOMPARE(user.provider->failure()->code(), QStringLiteral("ERR_NO_INVITATION"));
    QCOMPARE(user.provider->failure()->message(),
             QStringLiteral("Nenhum convite pendente para este e-mail. Peça ao administrador para convidar você."));
}

void SessionProviderBackendTest::blockedMemberEndsInError()
{
    SignedInUser owner = signIn(testsupport::uniqueEmail(QStringLiteral("blocked")), true);
    runTask(owner.sessions->createOwnOrganization(QStringLiteral("Loja Bloqueada"), QStringLiteral("Bia")));
    QCOMPARE(loaded(owner), SessionStatus::Authenticated);

    // Blocks the profile directly in the database; the next load must fail even though the
    // previous one succeeded.
    vendimo::test::sql("update public.profiles set status = 'blocked' where email = $1",
                       {testsupport::text(owner.email)});
    QCOMPARE(loaded(owner), SessionStatus::Error);
    QCOMPARE(owner.provider->failure()->code(), QStringLiteral("ERR_USER_BLOCKED"));
    QCOMPARE(owner.provider->failure()->message(),
             QStringLiteral("Usuário bloqueado. Contate o administrador."));
    // After the failed load, a permission the owner held before is no longer granted.
    QVERIFY(!owner.provider->hasPermission(QStringLiteral("view_products")));
}

void SessionProviderBackendTest::invitedAccountJoinsWithItsCodes()
{
    SignedInUser owner = signIn(testsupport::uniqueEmail(QStringLiteral("inviter")), true);
    runTask(owner.sessions->createOwnOrganization(QStringLiteral("Loja Convite"), QStringLiteral("Caio")));
    QCOMPARE(loaded(owner), SessionStatus::Authenticated);
    const QString organizationId = owner.provider->context()->organizationId();

    const QString inviteeEmail = testsupport::uniqueEmail(QStringLiteral("invitee"));
    // The invitation grants two codes to the invitee's e-mail, so signing in without new_account
    // joins the organization instead of failing.
    vendimo::test::sql(
        "insert into public.organization_invitations (organization_id, email, name, permission_codes) "
        "values ($1, $2, 'Duda', '{view_products,register_sales}')",
        {testsupport::text(organizationId), testsupport::text(inviteeEmail)});

    SignedInUser invitee = signIn(inviteeEmail, false);
    QCOMPARE(loaded(invitee), SessionStatus::Authenticated);
    const SessionContext &context = *invitee.provider->context();
    QCOMPARE(context.organizationId(), organizationId);
    QCOMPARE(context.name(), QStringLiteral("Duda"));
    QVERIFY(!context.isAdmin());
    QVERIFY(invitee.provider->hasPermission(QStringLiteral("view_products")));
    QVERIFY(invitee.provider->hasPermission(QStringLiteral("register_sales")));
    QVERIFY(!invitee.provider->hasPermission(QStringLiteral("view_costs")));
    // The invitee makes the second member, and the owner sees the same count on the next load.
    QCOMPARE(context.memberCount(), 2);

    // The owner's next load counts the new member.
    QCOMPARE(loaded(owner), SessionStatus::Authenticated);
    QCOMPARE(owner.provider->context()->memberCount(), 2);
}

void SessionProviderBackendTest::unreachableBackendEndsOfflineWithoutCallingIt()
{
    SignedInUser user = signIn(testsupport::uniqueEmail(QStringLiteral("offline")), true);
    // The connectivity probe reads the configured address; nothing listens on port 1.
    AppEnvironmentConfig::setRuntimeValues(QStringLiteral("http://127.0.0.1:1"),
                                           testsupport::backendAnonKey());
    const SessionStatus status = loaded(user);
    // The backend is restored before any assertion, because a failing QCOMPARE returns early and
    // would leave later tests pointed at the dead address.
    testsupport::useTestBackend();
    QCOMPARE(status, SessionStatus::Error);
    // ERR_OFFLINE comes from the connectivity probe, so the session procedures are never called.
    QCOMPARE(user.provider->failure()->code(), QStringLiteral("ERR_OFFLINE"));
    QCOMPARE(user.provider->failure()->message(),
             QStringLiteral("Sem conexão com a internet. Verifique sua conexão e tente novamente."));
}

VENDIMO_TEST_MAIN(SessionProviderBackendTest, QCoreApplication)
#include "session_provider_backend_test.moc"
