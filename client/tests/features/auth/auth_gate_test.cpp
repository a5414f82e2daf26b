/*
 * Drives the access gate against a live test backend. Each test sets the maintenance flag through
 * SQL, opens the client with its own session storage key, builds a Gate and waits for the page the
 * gate settles on. innerContent looks inside a PreLoginGate wrapper when one is present, while the
 * maintenance page after sign-in, the forced password page and the shell are read as the gate's
 * direct content. init and cleanup clear the settings, reset the bootstrap and switch maintenance
 * off, so each test starts signed out and unblocked.
 */
#include "app/vendimo_app.h"
#include "features/auth/auth_gate.h"
#include "features/auth/force_password_page.h"
#include "features/auth/login_form.h"
#include "features/auth/login_page.h"
#include "features/auth/maintenance_blocked_page.h"
#include "features/auth/pre_login_gate.h"
#include "features/shell/main_shell.h"
#include "shared/data/supabase_auth.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_client.h"
#include "shared/data/supabase_session_repository.h"
#include "shared/providers/session_provider.h"
#include "shared/services/login_preferences.h"
#include "shared/widgets/check_box.h"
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

#include <memory>

using testsupport::runTask;

namespace {

// One password shared by every account created here and by every sign-in.
const QString password = QStringLiteral("senha-certa-1");

// Updates the single config row, id 1, passing the flag and the message as text parameters. The
// message defaults to empty.
void setMaintenance(bool enabled, const QString &message = {})
{
    vendimo::test::sql("update public.app_config set maintenance_enabled = $1, "
                       "maintenance_message = $2 where id = 1",
                       {enabled ? "true" : "false", message.toStdString()});
}

// The gate with its own authentication and session holder over the program's client.
struct Gate
{
    SupabaseAuthRepository auth;
    SupabaseSessionRepository sessions;
    // Built from the two members above, so it must stay declared after them to be constructed
    // after them.
    SessionProvider provider{sessions, auth};
    AuthGate gate{VendimoApp::gatePages(nullptr)};

    // start runs last, once the gate is sized and shown and auth and provider exist.
    Gate()
    {
        gate.resize(1000, 760);
        gate.show();
        gate.start(auth, provider);
    }
};

// Returns null when the content is neither a T nor a PreLoginGate holding one. The QTRY checks
// poll it until it is not null.
template <typename T> T *innerContent(AuthGate &gate)
{
    if (auto *preLogin = qobject_cast<PreLoginGate *>(gate.content()))
        return qobject_cast<T *>(preLogin->content());
    return qobject_cast<T *>(gate.content());
}

} // namespace

// The access gate's choices against the real backend: maintenance before and after sign-in,
// the forced password change and "Manter logado" at the next start.
class AuthGateTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void maintenanceBlocksSignedOutUserAndReloadRepeatsTheCheck();
    void maintenanceBlocksSignedInUserAndReloadReloadsTheSession();
    void forcedPasswordChangeLeadsToTheShell();
    void keepLoggedInDecidesWhetherTheRestoredSessionSurvives_data();
    void keepLoggedInDecidesWhetherTheRestoredSessionSurvives();

private:
    void openBackend(const QString &storageKey);
    // A confirmed account with a password and its own store.
    QString createOwner(const QString &tag, bool mustChangePassword = false);

    QTemporaryDir m_sessions;
    QTemporaryDir m_settings;
};

void AuthGateTest::initTestCase()
{
    QVERIFY(m_sessions.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Points the settings at a temporary INI directory, so login preferences never touch the
    // user's real settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    testsupport::useTestBackend();
}

void AuthGateTest::init()
{
    // Clears preferences such as "Manter logado" so each test starts from their defaults.
    QSettings().clear();
    SupabaseBootstrap::reset();
}

void AuthGateTest::cleanup()
{
    // cleanup also runs after a failed test, so the next test never finds the backend blocked.
    setMaintenance(false);
    SupabaseBootstrap::reset();
}

void AuthGateTest::openBackend(const QString &storageKey)
{
    // The storage key keeps each test's stored session separate inside the shared temporary
    // directory.
    testsupport::openBackend(m_sessions.path(), storageKey);
}

QString AuthGateTest::createOwner(const QString &tag, bool mustChangePassword)
{
    testsupport::AccountOptions options;
    options.mustChangePassword = mustChangePassword;
    // Returns the new account's email, which the tests then sign in with.
    return testsupport::createAccount(m_sessions.path(), tag, password, options);
}

void AuthGateTest::maintenanceBlocksSignedOutUserAndReloadRepeatsTheCheck()
{
    // Maintenance is switched on before the backend opens, so the signed-out check already sees
    // it.
    setMaintenance(true, QStringLiteral("Voltamos às 14h."));
    openBackend(QStringLiteral("maintenance-out"));
    Gate gate;

    // The 20 s timeout leaves room for the network round trips to the backend.
    QTRY_VERIFY_WITH_TIMEOUT(innerContent<MaintenanceBlockedPage>(gate.gate), 20000);
    auto *page = innerContent<MaintenanceBlockedPage>(gate.gate);
    QCOMPARE(page->message(), QStringLiteral("Voltamos às 14h."));

    setMaintenance(false);
    // With maintenance now off, reloading repeats the check and reaches the login page.
    page->reloadButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(innerContent<LoginPage>(gate.gate), 20000);
}

void AuthGateTest::maintenanceBlocksSignedInUserAndReloadReloadsTheSession()
{
    const QString email = createOwner(QStringLiteral("manut"));
    openBackend(QStringLiteral("maintenance-in"));
    Gate gate;
    QTRY_VERIFY_WITH_TIMEOUT(innerContent<LoginPage>(gate.gate), 20000);

    // Switched on after the signed-out check: only the session reports it.
    setMaintenance(true);
    // Signs in through the repository, not the form; the gate reacts to the new session on its
    // own.
    runTask(gate.auth.signInWithPassword(email, password));
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MaintenanceBlockedPage *>(gate.gate.content()), 20000);
    auto *page = qobject_cast<MaintenanceBlockedPage *>(gate.gate.content());
    // No message was configured, so the page shows its default text.
    QCOMPARE(page->message(), QStringLiteral("Estamos em manutenção. Tente novamente em breve."));

    setMaintenance(false);
    page->reloadButton()->click();
    // Here reload reloads the session, which now passes and opens the shell.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainShell *>(gate.gate.content()), 20000);
}

void AuthGateTest::forcedPasswordChangeLeadsToTheShell()
{
    const QString email = createOwner(QStringLiteral("forcada"), true);
    openBackend(QStringLiteral("forced"));
    Gate gate;
    QTRY_VERIFY_WITH_TIMEOUT(innerContent<LoginPage>(gate.gate), 20000);

    LoginForm *form = innerContent<LoginPage>(gate.gate)->form();
    QTest::keyClicks(form->emailField()->lineEdit(), email);
    QTest::keyClicks(form->passwordField()->lineEdit(), password);
    form->submitButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ForcePasswordPage *>(gate.gate.content()), 20000);

    auto *forced = qobject_cast<ForcePasswordPage *>(gate.gate.content());
    // Saves the forced password page as a picture before the fields are filled.
    QVERIFY(testsupport::saveRender(&gate.gate, QStringLiteral("force_password")));
    // A confirmation that differs by a trailing space is refused before any call.
    QTest::keyClicks(forced->passwordField()->lineEdit(), QStringLiteral("nova-senha-1"));
    QTest::keyClicks(forced->confirmationField()->lineEdit(), QStringLiteral("nova-senha-1 "));
    forced->submitButton()->click();
    QCOMPARE(forced->confirmationField()->errorText(), QStringLiteral("As senhas não conferem"));
    QVERIFY(!forced->isBusy());

    // Deleting the trailing space makes the confirmation match, so the second submit goes to the
    // backend.
    forced->confirmationField()->lineEdit()->backspace();
    forced->submitButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainShell *>(gate.gate.content()), 20000);
    // The flag is cleared once the new password is saved.
    QVERIFY(!gate.auth.mustChangePassword());

    // A renewed token keeps the shell (and its state): no session reload, no waiting page.
    const QPointer<QWidget> shell = gate.gate.content();
    QSignalSpy swaps(&gate.gate, &AuthGate::contentChanged);
    // Refreshes the token through the global client, then waits 300 ms for any reaction from the
    // gate.
    runTask(SupabaseBootstrap::client().auth().refreshSession());
    QTest::qWait(300);
    QCOMPARE(swaps.count(), 0);
    QCOMPARE(gate.gate.content(), shell.data());
}

void AuthGateTest::keepLoggedInDecidesWhetherTheRestoredSessionSurvives_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("kept") << true;
    QTest::newRow("not-kept") << false;
}

void AuthGateTest::keepLoggedInDecidesWhetherTheRestoredSessionSurvives()
{
    QFETCH(bool, keep);
    const QString email = createOwner(QStringLiteral("manter"));
    // Each row gets its own storage key, so the kept and not-kept sessions never share storage.
    const QString key = QStringLiteral("restart-") + (keep ? "kept" : "gone");
    openBackend(key);
    {
        Gate gate;
        QTRY_VERIFY_WITH_TIMEOUT(innerContent<LoginPage>(gate.gate), 20000);
        LoginForm *form = innerContent<LoginPage>(gate.gate)->form();
        QTest::keyClicks(form->emailField()->lineEdit(), email);
        QTest::keyClicks(form->passwordField()->lineEdit(), password);
        // Clicks the box only when its current state differs from the wanted one.
        if (form->keepLoggedInBox()->isChecked() != keep)
            form->keepLoggedInBox()->click();
        form->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainShell *>(gate.gate.content()), 20000);
    }

    // The next start of the program restores the stored session.
    openBackend(key);
    // The stored session is restored even when it was not kept, so discarding it is left to the
    // gate.
    QVERIFY(SupabaseAuthRepository().currentUser());
    Gate restarted;
    if (keep) {
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MainShell *>(restarted.gate.content()), 20000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(innerContent<LoginPage>(restarted.gate), 20000);
        // Without "Manter logado" the gate signs the restored user out.
        QVERIFY(!restarted.auth.currentUser());
    }
}

VENDIMO_UI_TEST_MAIN(AuthGateTest)
#include "auth_gate_test.moc"
