/*
 * Drives the password recovery page and the change-password dialog through real widgets against
 * the test backend, then checks each outcome by signing in with a fresh repository. Settings are
 * cleared before every test and the bootstrap is reset after it. Each account is created with
 * oldPassword and its backend is opened under a tag in the sessions directory before the page is
 * built. Recovery keeps the repository, navigator and page together so the page's sign-in state
 * can be read after each step, and confirmCode runs the email step and then the code step, in that
 * order.
 */
#include "features/auth/change_password_dialog.h"
#include "features/auth/forgot_password_page.h"
#include "features/auth/resend_code_controller.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/navigation/navigator.h"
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

// Every account starts with this password. Recovery and the change dialog must replace it with
// newPassword, which the tests prove by signing in with each one.
const QString oldPassword = QStringLiteral("senha-antiga-1");
const QString newPassword = QStringLiteral("senha-nova-22");

// The recovery page pushed over a stand-in for the sign-in page, as the sign-in page does.
struct Recovery
{
    SupabaseAuthRepository auth;
    Navigator navigator;
    // A QPointer, so the tests can see the page being deleted when it leaves the navigator: it
    // turns null instead of dangling. It is built from auth, which is declared above it and so is
    // constructed first.
    QPointer<ForgotPasswordPage> page = new ForgotPasswordPage(auth);

    Recovery()
    {
        navigator.resize(900, 760);
        // A plain widget stands under the page, so popping the page leaves the navigator something
        // to show.
        navigator.setFirstPage(new QWidget);
        navigator.push(page);
        navigator.show();
    }

    // Runs the page's main button and waits for its answer.
    void submit()
    {
        // The spy is made before the click so that a submitFinished emitted at once is still
        // counted. A failed wait after 20 s returns from this helper only, not from the calling
        // test.
        QSignalSpy finished(page.data(), &ForgotPasswordPage::submitFinished);
        page->submitButton()->click();
        QVERIFY(finished.wait(20000));
    }

    void type(TextField *field, const QString &text)
    {
        // Selecting everything first makes the typed text replace what the field held, so a field
        // can be typed into again, such as a wrong code followed by the right one.
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), text);
    }

    // Steps 0 and 1: the code read from the outbox signs the user in.
    void confirmCode(const QString &email)
    {
        type(page->emailField(), email);
        // Taken just before submitting and handed to waitForCode together with the address.
        const QDateTime requested = QDateTime::currentDateTime();
        submit();
        QCOMPARE(page->step(), ForgotPasswordPage::Step::Code);
        type(page->codeField(), testsupport::waitForCode(email, requested));
        submit();
        QCOMPARE(page->step(), ForgotPasswordPage::Step::NewPassword);
        // Confirming the code already signs the user in, before any new password is set.
        QVERIFY(auth.currentUser().has_value());
    }
};

// Called without being awaited, it runs up to the co_await and returns while the dialog stays
// open, so the test goes on. changed is written, and closed set, only when the dialog's task ends.
// Both pointers must outlive the dialog.
QCoro::Task<void> openChangeDialog(QWidget *window, AuthRepository &auth, bool *changed,
                                   bool *closed)
{
    *changed = co_await ChangePasswordDialog::show(window, auth);
    *closed = true;
}

// Uses its own repository so the check never touches the session of the page under test. Any
// exception from sign-in counts as a refused password, and a successful sign-in is signed out
// again.
bool signsInWith(const QString &email, const QString &password)
{
    SupabaseAuthRepository auth;
    try {
        runTask(auth.signInWithPassword(email, password));
    } catch (...) {
        return false;
    }
    runTask(auth.signOut());
    return true;
}

} // namespace

// Recovering a forgotten password and changing it from the profile, through the widgets and
// against the real backend.
class PasswordsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void unknownAddressIsReportedAndNoAccountIsCreated();
    void wrongAndExpiredCodesShowTheirOwnMessages();
    void recoverySetsTheNewPassword();
    void leavingAfterTheCodeSignsOut_data();
    void leavingAfterTheCodeSignsOut();
    void changeDialogRefusesAMismatchAndSavesThePassword();

private:
    // Creates the account with oldPassword under the tag, opens the backend for that tag in the
    // sessions directory, and returns the account's e-mail.
    QString createAccount(const QString &tag);

    // Shared by every test; the tag passed to createAccount or openBackend keeps each test's data
    // apart.
    QTemporaryDir m_sessions;
    QTemporaryDir m_settings;
};

void PasswordsTest::initTestCase()
{
    QVERIFY(m_sessions.isValid());
    // Points every default-constructed QSettings at INI files inside the temporary directory, so
    // the tests never read or write the real user settings.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    testsupport::useTestBackend();
}

void PasswordsTest::init()
{
    // Each test starts from empty settings, so nothing an earlier test saved can leak into it.
    QSettings().clear();
}

void PasswordsTest::cleanup()
{
    SupabaseBootstrap::reset();
}

QString PasswordsTest::createAccount(const QString &tag)
{
    const QString email = testsupport::createAccount(m_sessions.path(), tag, oldPassword);
    testsupport::openBackend(m_sessions.path(), tag);
    return email;
}

void PasswordsTest::unknownAddressIsReportedAndNoAccountIsCreated()
{
    // No account is created here; the address typed below belongs to no one.
    testsupport::openBackend(m_sessions.path(), QStringLiteral("unknown"));
    Recovery recovery;
    QCOMPARE(recovery.page->heading(), QStringLiteral("Recuperar acesso"));
    QVERIFY(testsupport::saveRender(&recovery.navigator, QStringLiteral("recovery_email")));

    const QString email = testsupport::uniqueEmail(QStringLiteral("ninguem"));
    recovery.type(recovery.page->emailField(), email);
    recovery.submit();
    QCOMPARE(recovery.page->step(), ForgotPasswordPage::Step::Email);
    QCOMPARE(recovery.page->statusMessage(), QStringLiteral("Não existe uma conta com este e-mail."));
    QVERIFY(recovery.page->statusIsError());
    QVERIFY(testsupport::saveRender(&recovery.navigator, QStringLiteral("recovery_unknown")));
    // Checked in the database itself: the refused request must not have left a user row for the
    // address.
    const auto rows = vendimo::test::sql("select count(*) from auth.users where email = lower($1)",
                                         {email.toStdString()});
    QCOMPARE(rows.front().front().value_or(""), std::string("0"));
}

void PasswordsTest::wrongAndExpiredCodesShowTheirOwnMessages()
{
    const QString email = createAccount(QStringLiteral("codigos"));
    Recovery recovery;
    recovery.type(recovery.page->emailField(), email);
    const QDateTime requested = QDateTime::currentDateTime();
    recovery.submit();
    QCOMPARE(recovery.page->step(), ForgotPasswordPage::Step::Code);
    QCOMPARE(recovery.page->statusMessage(), QStringLiteral("Código enviado para %1.").arg(email));
    // Sending the first code starts the 60-second resend count at once.
    QCOMPARE(recovery.page->resendButton()->text(), QStringLiteral("Reenviar em 60s"));
    QVERIFY(testsupport::saveRender(&recovery.navigator, QStringLiteral("recovery_code")));

    const QString code = testsupport::waitForCode(email, requested);
    QString wrong = code;
    // Only the sixth character changes, to the next digit with 9 wrapping to 0, so the code stays
    // six digits long but is always wrong. For example, 482917 becomes 482918 and 482919 becomes
    // 482910.
    wrong[5] = QChar(u'0' + (code[5].digitValue() + 1) % 10);
    recovery.type(recovery.page->codeField(), wrong);
    recovery.submit();
    QCOMPARE(recovery.page->statusMessage(),
             QStringLiteral("Código inválido. Verifique o e-mail recebido."));
    QCOMPARE(recovery.page->step(), ForgotPasswordPage::Step::Code);

    // Expires the account's code in place. Retrying the right code must then be reported as
    // expired rather than as invalid.
    vendimo::test::sql("update auth.one_time_codes set expires_at = now() - interval '1 minute' "
                       "where user_id = (select id from auth.users where email = lower($1))",
                       {email.toStdString()});
    recovery.type(recovery.page->codeField(), code);
    recovery.submit();
    QCOMPARE(recovery.page->statusMessage(),
             QStringLiteral("Código expirado. Solicite um novo código."));
    QVERIFY(recovery.page->statusIsError());
    // Neither the wrong code nor the expired one signs anyone in.
    QVERIFY(!recovery.auth.currentUser());

    // "Usar outro e-mail" goes back and forgets the count.
    recovery.page->otherEmailButton()->click();
    QCOMPARE(recovery.page->step(), ForgotPasswordPage::Step::Email);
    QCOMPARE(recovery.page->statusMessage(), QString());
    QCOMPARE(recovery.page->resendController().secondsLeft(), 0);
}

void PasswordsTest::recoverySetsTheNewPassword()
{
    const QString email = createAccount(QStringLiteral("recupera"));
    Recovery recovery;
    recovery.confirmCode(email);
    QCOMPARE(recovery.page->statusMessage(),
             QStringLiteral("Código confirmado. Defina a nova senha."));
    QVERIFY(!recovery.page->statusIsError());
    QVERIFY(testsupport::saveRender(&recovery.navigator, QStringLiteral("recovery_password")));

    // Five characters fail the page's own check before any call, so the page never becomes busy.
    recovery.type(recovery.page->passwordField(), QStringLiteral("12345"));
    recovery.page->submitButton()->click();
    QCOMPARE(recovery.page->passwordField()->errorText(),
             QStringLiteral("A senha tem no mínimo 6 caracteres"));
    QVERIFY(!recovery.page->isBusy());

    recovery.type(recovery.page->passwordField(), newPassword);
    recovery.submit();
    QCOMPARE(recovery.page->step(), ForgotPasswordPage::Step::Done);
    QCOMPARE(recovery.page->heading(), QStringLiteral("Senha alterada"));
    QCOMPARE(recovery.page->submitButton()->text(), QStringLiteral("Voltar ao login"));
    // Saving the new password also ends the session the code had opened.
    QVERIFY(!recovery.auth.currentUser());
    QVERIFY(testsupport::saveRender(&recovery.navigator, QStringLiteral("recovery_done")));

    recovery.page->submitButton()->click();
    // The back-to-login button pops the page; the QPointer turns null once the page is deleted,
    // which is allowed to take up to 10 s.
    QTRY_VERIFY_WITH_TIMEOUT(recovery.page.isNull(), 10000);
    QVERIFY(signsInWith(email, newPassword));
    QVERIFY(!signsInWith(email, oldPassword));
}

void PasswordsTest::leavingAfterTheCodeSignsOut_data()
{
    // One row leaves through the cancel button, the other through the Escape key.
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Cancelar") << false;
    QTest::newRow("Esc") << true;
}

void PasswordsTest::leavingAfterTheCodeSignsOut()
{
    QFETCH(bool, byEscape);
    // Each row uses its own tag and therefore its own account.
    const QString email = createAccount(byEscape ? QStringLiteral("esc") : QStringLiteral("cancela"));
    Recovery recovery;
    recovery.confirmCode(email);

    if (byEscape)
        QTest::keyClick(recovery.page->passwordField()->lineEdit(), Qt::Key_Escape);
    else
        recovery.page->cancelButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(recovery.page.isNull(), 10000);
    // Leaving after the code ends the session that confirmCode opened.
    QVERIFY(!recovery.auth.currentUser());
    // The old password still holds: nothing was changed.
    QVERIFY(signsInWith(email, oldPassword));
}

void PasswordsTest::changeDialogRefusesAMismatchAndSavesThePassword()
{
    const QString email = createAccount(QStringLiteral("altera"));
    SupabaseAuthRepository auth;
    // The dialog works on whichever user is signed in on this repository.
    runTask(auth.signInWithPassword(email, oldPassword));
    QWidget window;
    window.resize(900, 700);
    window.show();

    bool changed = false;
    bool closed = false;
    // Returns at the dialog's co_await, so the dialog is already open when the next line looks for
    // it.
    openChangeDialog(&window, auth, &changed, &closed);
    // Null if the topmost overlay is not the dialog, which the QVERIFY below then reports.
    auto *dialog = qobject_cast<ChangePasswordDialog *>(ModalOverlay::topmost(&window));
    QVERIFY(dialog);

    QTest::keyClicks(dialog->passwordField()->lineEdit(), newPassword);
    // The trailing space makes the confirmation differ; the dialog refuses it locally and stays
    // open without becoming busy.
    QTest::keyClicks(dialog->confirmationField()->lineEdit(), newPassword + QLatin1Char(' '));
    dialog->saveButton()->click();
    QCOMPARE(dialog->confirmationField()->errorText(), QStringLiteral("As senhas não conferem"));
    QVERIFY(!dialog->isBusy());
    QVERIFY(testsupport::saveRender(&window, QStringLiteral("change_password_dialog")));

    // One eye shows both fields.
    dialog->passwordField()->setPasswordVisible(true);
    QVERIFY(dialog->confirmationField()->isPasswordVisible());

    // Removing the trailing space makes both fields equal again.
    dialog->confirmationField()->lineEdit()->backspace();
    dialog->saveButton()->click();
    // closed turns true only once the coroutine has finished, which also means changed holds the
    // dialog's result.
    QTRY_VERIFY_WITH_TIMEOUT(closed, 20000);
    QVERIFY(changed);
    runTask(auth.signOut());
    QVERIFY(signsInWith(email, newPassword));
}

VENDIMO_UI_TEST_MAIN(PasswordsTest)
#include "passwords_test.moc"
