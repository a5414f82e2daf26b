/*
 * Drives sign-up through the full access gate against the test backend. The gate sits at the
 * bottom of the navigator, the login page is found inside the pre-login gate, and the sign-up page
 * is pushed over it. signUp takes the page through the details and code steps and ends with the
 * user signed in. Each test then waits for what the gate shows next: onboarding for a newcomer, or
 * the shell for an invited address. Outcomes are checked both through the session provider's
 * context and with SQL on the profile and organization tables.
 */
#include "app/vendimo_app.h"
#include "features/auth/auth_gate.h"
#include "features/auth/login_form.h"
#include "features/auth/login_page.h"
#include "features/auth/onboarding_page.h"
#include "features/auth/pre_login_gate.h"
#include "features/auth/resend_code_controller.h"
#include "features/auth/sign_up_page.h"
#include "features/shell/main_shell.h"
#include "features/tutorial/tutorial_controller.h"
#include "features/tutorial/tutorial_repository.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_session_repository.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/test_backend_client.h"

#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using testsupport::runTask;

namespace {

// The password chosen at onboarding, which later sign-ins use.
const QString ownerPassword = QStringLiteral("senha-dono-1");

// The window as the program builds it: the access gate at the bottom of the navigator, so the
// sign-up page is pushed over the sign-in page.
struct App
{
    SupabaseAuthRepository auth;
    SupabaseSessionRepository sessions;
    // Built from sessions and auth, which are declared above it and so are constructed first.
    SessionProvider provider{sessions, auth};
    Navigator navigator;
    AuthGate *gate = new AuthGate(VendimoApp::gatePages(nullptr));
    bool sawOnboarding = false;

    App()
    {
        navigator.resize(1000, 760);
        navigator.setFirstPage(gate);
        // Records whether onboarding was ever shown, even if the gate moved past it before the
        // test looked. Once set, the flag stays true.
        QObject::connect(gate, &AuthGate::contentChanged, gate, [this](QWidget *content) {
            sawOnboarding = sawOnboarding || qobject_cast<OnboardingPage *>(content);
        });
        navigator.show();
        gate->start(auth, provider);
    }

    LoginPage *loginPage() const
    {
        // The login page sits two levels down; this is null whenever the gate or the pre-login
        // gate shows anything else.
        auto *preLogin = qobject_cast<PreLoginGate *>(gate->content());
        return preLogin ? qobject_cast<LoginPage *>(preLogin->content()) : nullptr;
    }

    template <typename T> T *content() const { return qobject_cast<T *>(gate->content()); }

    SignUpPage *openSignUp()
    {
        // Waits up to 20 s for the login page to appear; returns null otherwise, which signUp
        // reports as a failure.
        if (!QTest::qWaitFor([this] { return loginPage() != nullptr; }, 20000))
            return nullptr;
        loginPage()->form()->createAccountButton()->click();
        // The create-account button pushes the sign-up page, so it is the navigator's current page
        // right after the click.
        return qobject_cast<SignUpPage *>(navigator.currentPage());
    }
};

std::string profileOf(const QString &email, const std::string &column)
{
    // The column name is pasted into the query text while the e-mail is bound as $1. The value is
    // cast to text, so a boolean reads as "true".
    const auto rows = vendimo::test::sql(
        "select p." + column + "::text from public.profiles p join auth.users u on u.id = "
        "p.auth_user_id where u.email = $1",
        {email.toStdString()});
    return rows.empty() ? std::string("<none>") : rows.front().front().value_or("<null>");
}

int organizationsOwnedBy(const QString &email)
{
    const auto rows = vendimo::test::sql(
        "select count(*) from public.organizations o join public.profiles p on p.id = "
        "o.owner_user_id join auth.users u on u.id = p.auth_user_id where u.email = $1",
        {email.toStdString()});
    // count(*) always yields exactly one row.
    return std::stoi(rows.front().front().value_or("0"));
}

} // namespace

// Creating an account with an e-mail code, through the widgets and against the real backend:
// onboarding for a newcomer, straight to the shell for an invited address.
class SignUpTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newcomerSignsUpWithTheCodeAndCreatesAnOrganization();
    void invitedAddressJoinsItsOrganizationWithoutOnboarding();
    void onboardingRetriedAfterAFailedPasswordStepLeavesOneOrganization();

private:
    // Fills step 0, sends the code and enters it: the user ends signed in.
    void signUp(App &app, const QString &name, const QString &email, bool render = false);

    QTemporaryDir m_sessions;
    QTemporaryDir m_settings;
};

void SignUpTest::initTestCase()
{
    QVERIFY(m_sessions.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    testsupport::useTestBackend();
}

void SignUpTest::init()
{
    QSettings().clear();
}

void SignUpTest::cleanup()
{
    SupabaseBootstrap::reset();
}

void SignUpTest::signUp(App &app, const QString &name, const QString &email, bool render)
{
    SignUpPage *page = app.openSignUp();
    QVERIFY(page);
    QCOMPARE(page->heading(), QStringLiteral("Crie sua conta"));
    if (render)
        QVERIFY(testsupport::saveRender(&app.navigator, QStringLiteral("sign_up_details")));

    QTest::keyClicks(page->nameField()->lineEdit(), name);
    QTest::keyClicks(page->emailField()->lineEdit(), email);
    const QDateTime requested = QDateTime::currentDateTime();
    page->submitButton()->click();
    // Waits up to 20 s for the page to be on the code step and no longer busy.
    QTRY_VERIFY_WITH_TIMEOUT(page->step() == SignUpPage::Step::Code && !page->isBusy(), 20000);
    QCOMPARE(page->statusMessage(), QStringLiteral("Código enviado para %1.").arg(email));
    QVERIFY(!page->statusIsError());
    QCOMPARE(page->intro(),
             QStringLiteral("Digite o código de 6 dígitos enviado para %1.").arg(email));
    // The first resend waits for the count.
    QCOMPARE(page->resendButton()->text(), QStringLiteral("Reenviar em 60s"));
    QVERIFY(!page->resendButton()->isEnabled());
    if (render)
        QVERIFY(testsupport::saveRender(&app.navigator, QStringLiteral("sign_up_code")));

    const QString code = testsupport::waitForCode(email, requested);
    // Five digits are refused before any call.
    QTest::keyClicks(page->codeField()->lineEdit(), code.left(5));
    page->submitButton()->click();
    QCOMPARE(page->codeField()->errorText(), QStringLiteral("Informe o código com 6 dígitos"));
    QVERIFY(!page->isBusy());
    // Nothing is signed in until a full code is accepted.
    QVERIFY(app.auth.currentUser() == std::nullopt);

    QTest::keyClicks(page->codeField()->lineEdit(), code.right(1));
    // After a successful code the page deletes itself, so it is only watched through the guard
    // from here on.
    const QPointer<SignUpPage> guard(page);
    page->submitButton()->click();
    // Signed in, the page closes itself over whatever the gate shows next.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 20000);
    QVERIFY(app.auth.currentUser().has_value());
}

void SignUpTest::newcomerSignsUpWithTheCodeAndCreatesAnOrganization()
{
    testsupport::openBackend(m_sessions.path(), QStringLiteral("newcomer"));
    App app;
    const QString email = testsupport::uniqueEmail(QStringLiteral("novato"));
    signUp(app, QStringLiteral("Bruna Lima"), email, true);

    // An address without an invitation goes to onboarding, with the name typed at sign-up already
    // filled in.
    QTRY_VERIFY_WITH_TIMEOUT(app.content<OnboardingPage>(), 20000);
    auto *onboarding = app.content<OnboardingPage>();
    QCOMPARE(onboarding->nameField()->text(), QStringLiteral("Bruna Lima"));
    QVERIFY(testsupport::saveRender(&app.navigator, QStringLiteral("onboarding")));

    // Passwords are taken as typed: a trailing space makes the confirmation differ.
    QTest::keyClicks(onboarding->passwordField()->lineEdit(), ownerPassword);
    QTest::keyClicks(onboarding->confirmationField()->lineEdit(), ownerPassword + QLatin1Char(' '));
    QTest::keyClicks(onboarding->organizationField()->lineEdit(), QStringLiteral("Mercadinho"));
    onboarding->submitButton()->click();
    QCOMPARE(onboarding->confirmationField()->errorText(), QStringLiteral("As senhas não conferem"));
    QVERIFY(!onboarding->isBusy());
    // The mismatch is refused locally, so no organization exists yet.
    QCOMPARE(organizationsOwnedBy(email), 0);

    onboarding->confirmationField()->lineEdit()->backspace();
    onboarding->submitButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(app.content<MainShell>(), 20000);
    QVERIFY(app.provider.context()->isOwner());
    QVERIFY(app.provider.context()->isAdmin());
    QCOMPARE(app.provider.context()->organizationName(), QStringLiteral("Mercadinho"));
    QCOMPARE(app.provider.context()->name(), QStringLiteral("Bruna Lima"));

    // The guided tour starts by itself for the new owner, and only once.
    const auto lookup = [&app] { return &app.navigator; };
    {
        // lookup gives the tour the navigator; the callbacks passed to registerShell do nothing.
        TutorialController tour(nullptr, lookup);
        tour.registerShell([] {}, [](int) {});
        runTask(tour.tryAutoStart());
        QVERIFY(tour.isRunning());
        // Closing an automatic tour, even early, records it as seen.
        tour.skip();
        // A fresh repository is read repeatedly until it reports the tour as done.
        QTRY_VERIFY_WITH_TIMEOUT(runTask(TutorialRepository().onboardingDone()) == true, 10000);
    }
    TutorialController later(nullptr, lookup);
    later.registerShell([] {}, [](int) {});
    runTask(later.tryAutoStart());
    // A second controller does not start, because the tour is already recorded as done.
    QVERIFY(!later.isRunning());

    // The password chosen on onboarding is the account's password from now on.
    runTask(app.auth.signOut());
    // Signing out brings the gate back to the login page.
    QTRY_VERIFY_WITH_TIMEOUT(app.loginPage(), 20000);
    runTask(app.auth.signInWithPassword(email, ownerPassword));
    QTRY_VERIFY_WITH_TIMEOUT(app.content<MainShell>(), 20000);
}

void SignUpTest::invitedAddressJoinsItsOrganizationWithoutOnboarding()
{
    const QString owner
        = testsupport::createAccount(m_sessions.path(), QStringLiteral("anfitriao"), ownerPassword);
    const QString email = testsupport::uniqueEmail(QStringLiteral("convidado"));
    // Invites the new address, stored in lower case, to the owner's organization with only the
    // view_products permission.
    vendimo::test::sql(
        "insert into public.organization_invitations (organization_id, email, name, "
        "permission_codes, invited_by) select p.organization_id, lower($2), 'Carla', "
        "'{view_products}', p.id from public.profiles p join auth.users u on u.id = "
        "p.auth_user_id where u.email = $1",
        {owner.toStdString(), email.toStdString()});

    testsupport::openBackend(m_sessions.path(), QStringLiteral("invited"));
    App app;
    signUp(app, QStringLiteral("Carla Souza"), email);
    QTRY_VERIFY_WITH_TIMEOUT(app.content<MainShell>(), 20000);
    // sawOnboarding would catch even a briefly shown onboarding page.
    QVERIFY(!app.sawOnboarding);
    QVERIFY(!app.provider.context()->isOwner());
    QCOMPARE(app.provider.context()->organizationName(), QStringLiteral("Loja anfitriao"));
    QVERIFY(app.provider.hasPermission(QStringLiteral("view_products")));
    // Only the permission in the invitation is granted.
    QVERIFY(!app.provider.hasPermission(QStringLiteral("view_financial")));
}

void SignUpTest::onboardingRetriedAfterAFailedPasswordStepLeavesOneOrganization()
{
    testsupport::openBackend(m_sessions.path(), QStringLiteral("retry"));
    App app;
    const QString email = testsupport::uniqueEmail(QStringLiteral("repete"));
    signUp(app, QStringLiteral("Davi Rocha"), email);
    QTRY_VERIFY_WITH_TIMEOUT(app.content<OnboardingPage>(), 20000);
    auto *onboarding = app.content<OnboardingPage>();

    // The database refuses this account's password change once the organization exists: the
    // organization is created, the password step fails.
    const std::string userId = vendimo::test::sql("select id::text from auth.users where email = $1",
                                                  {email.toStdString()})
                                   .front()
                                   .front()
                                   .value();
    // The first eight characters of the user's id make the function and trigger names unique to
    // this account.
    const std::string trigger = "refuse_password_" + userId.substr(0, 8);
    vendimo::test::sql("create function public." + trigger
                       + "() returns trigger language plpgsql as $$ begin raise exception "
                         "'password store unavailable'; end $$");
    // Fires only on this user's row and only when encrypted_password is updated, so other accounts
    // and other columns are unaffected.
    vendimo::test::sql("create trigger " + trigger + " before update of encrypted_password on "
                       "auth.users for each row when (new.id = '" + userId
                       + "') execute function public." + trigger + "()");

    QTest::keyClicks(onboarding->passwordField()->lineEdit(), ownerPassword);
    QTest::keyClicks(onboarding->confirmationField()->lineEdit(), ownerPassword);
    QTest::keyClicks(onboarding->organizationField()->lineEdit(), QStringLiteral("Quitanda"));
    QSignalSpy finished(onboarding, &OnboardingPage::submitFinished);
    onboarding->submitButton()->click();
    QVERIFY(finished.wait(20000));
    // The failed step leaves a message, and the gate keeps showing the same onboarding page.
    QVERIFY(!onboarding->statusMessage().isEmpty());
    QCOMPARE(app.content<OnboardingPage>(), onboarding);
    // The organization was already created before the password step failed.
    QCOMPARE(organizationsOwnedBy(email), 1);

    // The trigger is dropped first, since the function cannot be dropped while the trigger still
    // uses it.
    vendimo::test::sql("drop trigger " + trigger + " on auth.users");
    vendimo::test::sql("drop function public." + trigger + "()");
    onboarding->submitButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(app.content<MainShell>(), 20000);
    // The retry reuses the existing organization, so there is still exactly one.
    QCOMPARE(organizationsOwnedBy(email), 1);
    QCOMPARE(profileOf(email, "is_admin"), std::string("true"));
}

VENDIMO_UI_TEST_MAIN(SignUpTest)
#include "sign_up_test.moc"
