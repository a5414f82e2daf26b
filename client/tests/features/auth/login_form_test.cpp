/*
 * Exercises the sign-in form's validation, its error display, its saved preferences and its busy
 * state against the live test backend. initTestCase creates one confirmed account through an
 * emailed code, sets its password and signs out; the tests that sign in use that email.
 * CountingAuthRepository forwards to the real repository while counting sign-in attempts, which
 * proves that invalid input never reaches the backend. Settings are cleared before each test and
 * any session is signed out after it, so preferences and sign-in state do not carry over.
 */
#include "features/auth/login_form.h"
#include "features/auth/login_page.h"
#include "shared/data/supabase_auth.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_session_repository.h"
#include "shared/providers/session_provider.h"
#include "shared/services/login_preferences.h"
#include "shared/widgets/check_box.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_backend_client.h"

#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using testsupport::runTask;

namespace {

const QString password = QStringLiteral("senha-certa-1");

// Counts sign-in calls, for checks that must not reach the backend at all.
class CountingAuthRepository : public SupabaseAuthRepository
{
public:
    // Counts the attempt, then forwards the moved arguments to the real sign-in and returns its
    // task unchanged.
    QCoro::Task<void> signInWithPassword(QString email, QString secret) override
    {
        ++signIns;
        return SupabaseAuthRepository::signInWithPassword(std::move(email), std::move(secret));
    }

    int signIns = 0;
};

// Clears each field before typing, because keyClicks appends and a remembered email may already
// fill the field.
void fill(LoginForm &form, const QString &email, const QString &secret)
{
    form.emailField()->lineEdit()->clear();
    QTest::keyClicks(form.emailField()->lineEdit(), email);
    form.passwordField()->lineEdit()->clear();
    QTest::keyClicks(form.passwordField()->lineEdit(), secret);
}

void submitAndWait(LoginForm &form)
{
    // The spy is created before the click, so a finish emitted during the click is still caught.
    // The wait gives up after 30 s.
    QSignalSpy finished(&form, &LoginForm::submitFinished);
    QTest::mouseClick(form.submitButton(), Qt::LeftButton);
    QVERIFY(finished.wait(30000));
}

} // namespace

// The sign-in form through its widgets, against the real backend.
class LoginFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void invalidInputIsRefusedBeforeAnyCall_data();
    void invalidInputIsRefusedBeforeAnyCall();
    void wrongPasswordIsShownUnderTheBoxes();
    void rememberedEmailIsKeptThenRemoved();
    void keepLoggedInIsSavedAtSignIn();
    void submittingDisablesEveryControl();
    void renderPictures();

private:
    QTemporaryDir m_sessions;
    QTemporaryDir m_settings;
    QString m_email;
};

void LoginFormTest::initTestCase()
{
    QVERIFY(m_sessions.isValid());
    QVERIFY(m_settings.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    testsupport::useTestBackend();
    // Initializes the bootstrap once for the whole run, with isolated storage under the key
    // "login-form".
    runTask(SupabaseBootstrap::initialize(
        testsupport::isolatedOptions(m_sessions.path(), QStringLiteral("login-form"))));

    // A confirmed account with a password, made through the code flow.
    m_email = testsupport::uniqueEmail(QStringLiteral("login"));
    SupabaseAuthRepository auth;
    // The time is taken before the request, so waitForCode accepts only a code sent after it.
    const QDateTime requested = QDateTime::currentDateTime();
    runTask(auth.requestOtp(m_email, true,
                            QJsonObject{{QStringLiteral("name"), QStringLiteral("Ana")}}));
    runTask(auth.verifyOtp(m_email, testsupport::waitForCode(m_email, requested)));
    runTask(auth.setPassword(password));
    runTask(auth.signOut());
}

void LoginFormTest::init()
{
    QSettings().clear();
}

void LoginFormTest::cleanup()
{
    SupabaseAuthRepository auth;
    // Signs out only when a user is signed in, so tests that never signed in need nothing here.
    if (auth.currentUser())
        runTask(auth.signOut());
}

void LoginFormTest::invalidInputIsRefusedBeforeAnyCall_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("emailError");
    QTest::addColumn<QString>("passwordError");

    const QString badEmail = QStringLiteral("Informe um e-mail válido");
    const QString shortPassword = QStringLiteral("A senha tem no mínimo 6 caracteres");
    QTest::newRow("email-without-dot") << "ana@exemplo"
                                       << "123456" << badEmail << "";
    QTest::newRow("email-without-at") << "ana.exemplo.com"
                                      << "123456" << badEmail << "";
    // An email made of spaces only gets the same error as a malformed one.
    QTest::newRow("blank-email") << "   "
                                 << "123456" << badEmail << "";
    // Five characters are one short of the six-character minimum.
    QTest::newRow("five-character-password") << "ana@exemplo.com"
                                             << "12345"
                                             << "" << shortPassword;
    // Both fields are wrong, so both errors must show at once.
    QTest::newRow("both-wrong") << "ana"
                                << "" << badEmail << shortPassword;
}

void LoginFormTest::invalidInputIsRefusedBeforeAnyCall()
{
    QFETCH(QString, email);
    QFETCH(QString, secret);
    QFETCH(QString, emailError);
    QFETCH(QString, passwordError);

    CountingAuthRepository auth;
    LoginForm form(auth);
    fill(form, email, secret);
    QTest::mouseClick(form.submitButton(), Qt::LeftButton);
    // The short wait lets queued work run, so a sign-in that started late would still be counted.
    QTest::qWait(50);

    QCOMPARE(auth.signIns, 0);
    QVERIFY(!form.isSubmitting());
    QCOMPARE(form.emailField()->errorText(), emailError);
    QCOMPARE(form.passwordField()->errorText(), passwordError);
    // Validation errors appear only under the fields, never in the status line.
    QCOMPARE(form.statusMessage(), QString());
}

void LoginFormTest::wrongPasswordIsShownUnderTheBoxes()
{
    CountingAuthRepository auth;
    LoginForm form(auth);
    form.resize(420, 760);
    form.show();
    fill(form, m_email, QStringLiteral("senha-errada"));
    submitAndWait(form);

    // Exactly one attempt reaches the backend.
    QCOMPARE(auth.signIns, 1);
    QCOMPARE(form.statusMessage(), QStringLiteral("E-mail ou senha incorretos."));
    QVERIFY(form.isStatusError());
    QVERIFY(!auth.currentUser());
    // Inline, between the check boxes and the button.
    const int messageTop = [&] {
        for (const QLabel *label : form.findChildren<QLabel *>()) {
            if (label->text() == form.statusMessage())
                return label->geometry().top();
        }
        return -1;
    }();
    QVERIFY(messageTop > form.rememberEmailBox()->geometry().bottom());
    QVERIFY(messageTop < form.submitButton()->geometry().top());
}

void LoginFormTest::rememberedEmailIsKeptThenRemoved()
{
    SupabaseAuthRepository auth;
    {
        LoginForm form(auth);
        QVERIFY(!form.rememberEmailBox()->isChecked());
        // The email is padded with spaces. The stored value below equals the bare address, so the
        // form trims it before saving.
        fill(form, QStringLiteral("  ") + m_email + QStringLiteral(" "), password);
        // The box starts unchecked, so this click checks it.
        form.rememberEmailBox()->click();
        submitAndWait(form);
        QCOMPARE(form.statusMessage(), QString());
        QVERIFY(auth.currentUser());
    }
    // The email is saved once the sign-in succeeds.
    QCOMPARE(LoginPreferences::load().rememberedEmail, std::optional<QString>(m_email));
    runTask(auth.signOut());

    {
        LoginForm form(auth);
        // A new form fills in the remembered email and checks the box.
        QCOMPARE(form.emailField()->text(), m_email);
        QVERIFY(form.rememberEmailBox()->isChecked());
        // Unchecking the box and signing in again removes the saved email.
        form.rememberEmailBox()->click();
        QTest::keyClicks(form.passwordField()->lineEdit(), password);
        submitAndWait(form);
        QVERIFY(auth.currentUser());
    }
    QCOMPARE(LoginPreferences::load().rememberedEmail, std::nullopt);
    runTask(auth.signOut());

    LoginForm next(auth);
    QCOMPARE(next.emailField()->text(), QString());
    QVERIFY(!next.rememberEmailBox()->isChecked());
}

void LoginFormTest::keepLoggedInIsSavedAtSignIn()
{
    SupabaseAuthRepository auth;
    {
        LoginForm form(auth);
        // "Manter logado" starts checked, so this click turns it off.
        QVERIFY(form.keepLoggedInBox()->isChecked());
        fill(form, m_email, password);
        form.keepLoggedInBox()->click();
        submitAndWait(form);
        QVERIFY(auth.currentUser());
    }
    const LoginPreferences saved = LoginPreferences::load();
    QVERIFY(!saved.keepLoggedIn);
    // Biometrics is also saved as off.
    QVERIFY(!saved.useBiometrics);
    runTask(auth.signOut());

    LoginForm next(auth);
    // The next form restores the saved unchecked state.
    QVERIFY(!next.keepLoggedInBox()->isChecked());
}

void LoginFormTest::submittingDisablesEveryControl()
{
    SupabaseAuthRepository auth;
    LoginForm form(auth);
    fill(form, m_email, QStringLiteral("senha-errada"));
    QSignalSpy finished(&form, &LoginForm::submitFinished);
    QTest::mouseClick(form.submitButton(), Qt::LeftButton);

    // These checks run right after the click, while the request is still in flight.
    QVERIFY(form.isSubmitting());
    QVERIFY(form.submitButton()->isBusy());
    for (const QWidget *control : std::initializer_list<const QWidget *>{
             form.emailField(), form.passwordField(), form.keepLoggedInBox(),
             form.rememberEmailBox(), form.submitButton()})
        QVERIFY(!control->isEnabled());
    QVERIFY(finished.wait(30000));
    // Once the wrong-password attempt finishes, the button is enabled again.
    QVERIFY(form.submitButton()->isEnabled());
    QVERIFY(!form.submitButton()->isBusy());
}

void LoginFormTest::renderPictures()
{
    SupabaseAuthRepository auth;
    SupabaseSessionRepository sessions;
    SessionProvider provider(sessions, auth);
    LoginPage page(auth, provider);
    page.resize(1000, 760);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // A wrong password makes the rendered page include the error message.
    fill(*page.form(), m_email, QStringLiteral("senha-errada"));
    submitAndWait(*page.form());
    QVERIFY(testsupport::saveRender(&page, QStringLiteral("login_page")));
}

VENDIMO_UI_TEST_MAIN(LoginFormTest)
#include "login_form_test.moc"
