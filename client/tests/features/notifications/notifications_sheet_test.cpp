/*
 * Tests notices and their dismissal against a live test backend. publishNotice inserts a notice
 * directly with SQL. createAccount signs a new user up through an emailed code and gives them the
 * shared password. signedInClient opens a client whose session is stored under its own key in a
 * temporary directory, so two clients of one user act as two computers. initTestCase must run
 * first, since it checks the directory and switches the helpers to the test backend.
 */
#include "features/notifications/data/notifications_repository.h"
#include "features/notifications/notifications_sheet.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_client.h"
#include "shared/widgets/icon_button.h"

#include "shared/widgets/ui_test_main.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_backend_client.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using testsupport::runTask;

namespace {

// Every account created here gets this password, so signedInClient needs only the email to sign
// in.
const QString password = QStringLiteral("senha-certa-1");

// expiry is an SQL interval added to now() on the server, so "-1 minute" publishes a notice that
// has already expired. The generated id is returned as text.
QString publishNotice(const QString &title, const QString &expiry = QStringLiteral("1 day"))
{
    const auto rows
        = vendimo::test::sql("insert into public.app_notifications (title, body, expires_at) "
                             "values ($1, 'Detalhes do aviso', now() + $2::interval) returning id",
                             {title.toStdString(), expiry.toStdString()});
    return QString::fromStdString(rows.at(0).at(0).value());
}

// Looks only in the loaded queue, matching by id.
bool contains(const NotificationsData &data, const QString &id)
{
    for (const AppNotification &notice : data.queue) {
        if (notice.id == id)
            return true;
    }
    return false;
}

} // namespace

// Notices and their dismissal against the real backend: dismissal is kept per user by the
// backend, not by the computer.
class NotificationsSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dismissedNoticeStaysDismissedOnAnotherClient();
    void sheetShowsCardsAndDismissalReloads();
    void signedOutDismissalDoesNothing();

private:
    std::unique_ptr<SupabaseClient> signedInClient(const QString &email, const QString &key);
    QString createAccount(const QString &tag);

    // All clients of the run store their sessions under this directory, which QTemporaryDir
    // deletes with the test object.
    QTemporaryDir m_sessions;
};

void NotificationsSheetTest::initTestCase()
{
    QVERIFY(m_sessions.isValid());
    testsupport::useTestBackend();
}

std::unique_ptr<SupabaseClient> NotificationsSheetTest::signedInClient(const QString &email,
                                                                       const QString &key)
{
    auto client
        = std::make_unique<SupabaseClient>(testsupport::backendUrl(), testsupport::backendAnonKey(),
                                           testsupport::isolatedOptions(m_sessions.path(), key));
    runTask(client->initialize());
    // An empty email leaves the client signed out.
    if (!email.isEmpty())
        runTask(SupabaseAuthRepository(client.get()).signInWithPassword(email, password));
    return client;
}

QString NotificationsSheetTest::createAccount(const QString &tag)
{
    const QString email = testsupport::uniqueEmail(tag);
    // The setup client has its own session key, apart from the clients later signed in for the
    // account.
    auto client = signedInClient({}, QStringLiteral("setup-") + tag);
    SupabaseAuthRepository auth(client.get());
    const QDateTime requested = QDateTime::currentDateTime();
    runTask(auth.requestOtp(email, true, QJsonObject{{QStringLiteral("name"), tag}}));
    runTask(auth.verifyOtp(email, testsupport::waitForCode(email, requested)));
    // Signing out after setting the password leaves no open session behind; later clients sign in
    // with email and password.
    runTask(auth.setPassword(password));
    runTask(auth.signOut());
    return email;
}

void NotificationsSheetTest::dismissedNoticeStaysDismissedOnAnotherClient()
{
    // Two accounts make it possible to show that dismissal is kept per user.
    const QString ana = createAccount(QStringLiteral("ana"));
    const QString bia = createAccount(QStringLiteral("bia"));
    const QString id = publishNotice(QStringLiteral("Nova versão do caixa"));

    auto first = signedInClient(ana, QStringLiteral("ana-desk"));
    NotificationsRepository firstRepository(first.get());
    // The notice must be visible before the dismissal, so its absence afterwards proves the
    // dismissal worked.
    QVERIFY(contains(runTask(firstRepository.load()), id));
    runTask(firstRepository.dismiss(id));
    // A second dismissal of the same notice is harmless.
    runTask(firstRepository.dismiss(id));
    QVERIFY(!contains(runTask(firstRepository.load()), id));

    // The same user on another computer: a new client with its own stored session.
    auto second = signedInClient(ana, QStringLiteral("ana-laptop"));
    QVERIFY(!contains(runTask(NotificationsRepository(second.get()).load()), id));

    // Dismissal is per user: another user still sees it.
    auto other = signedInClient(bia, QStringLiteral("bia-desk"));
    // The same notice, dismissed by the first user, is still in the second user's queue.
    QVERIFY(contains(runTask(NotificationsRepository(other.get()).load()), id));
}

void NotificationsSheetTest::sheetShowsCardsAndDismissalReloads()
{
    const QString email = createAccount(QStringLiteral("sheet"));
    // The current time down to milliseconds makes the title unique, so it can't match a notice
    // left by another run on the same backend.
    const QString title = QStringLiteral("Manutenção programada às ")
                          + QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    // The spaces around the text do not reach the expected first card, which is titled
    // "Comunicado".
    vendimo::test::sql("update public.app_config set notifications_announcement = "
                       "'  Feliz ano novo a todos!  ' where id = 1");
    const QString id = publishNotice(title);
    publishNotice(QStringLiteral("Aviso vencido"), QStringLiteral("-1 minute"));
    auto client = signedInClient(email, QStringLiteral("sheet"));
    auto repository = std::make_shared<NotificationsRepository>(client.get());

    int changes = 0;
    // The callback counts how many times it is called, and one dismissal is expected to call it
    // exactly once.
    NotificationsSheet sheet(repository, [&changes](int) { ++changes; });
    sheet.resize(600, 500);
    sheet.show();
    // The spy is attached before load so the loaded signal can't be missed.
    QSignalSpy loaded(&sheet, &NotificationsSheet::loaded);
    sheet.load();
    QVERIFY(loaded.wait(20000));
    // The announcement is cleared right after the first load, so its absence after the reload
    // shows the sheet asked the backend again.
    vendimo::test::sql("update public.app_config set notifications_announcement = '' where id = 1");
    QCOMPARE(sheet.cardTitles().value(0), QStringLiteral("Comunicado"));
    QVERIFY(sheet.cardTitles().contains(title));
    QVERIFY(!sheet.cardTitles().contains(QStringLiteral("Aviso vencido")));

    IconButton *close = nullptr;
    // The close button of the published notice is found by the notificationId property it carries.
    for (IconButton *button : sheet.findChildren<IconButton *>()) {
        if (button->property("notificationId").toString() == id)
            close = button;
    }
    QVERIFY(close);
    QCOMPARE(close->toolTip(), QStringLiteral("Retirar notificação"));
    // Saves an image of the sheet as it is now.
    QVERIFY(testsupport::saveRender(&sheet, QStringLiteral("notifications_sheet")));

    // Clicking dismisses the notice and reloads the sheet, so the test waits for a second loaded
    // signal.
    close->click();
    QVERIFY(loaded.wait(20000));
    QCOMPARE(changes, 1);
    QVERIFY(!sheet.cardTitles().contains(title));
    QVERIFY(!sheet.cardTitles().contains(QStringLiteral("Comunicado")));
}

void NotificationsSheetTest::signedOutDismissalDoesNothing()
{
    const QString id = publishNotice(QStringLiteral("Sem usuário"));
    auto client = signedInClient({}, QStringLiteral("signed-out"));
    // A signed-out client's dismissal must complete without writing a dismissal row.
    runTask(NotificationsRepository(client.get()).dismiss(id));
    const auto rows = vendimo::test::sql(
        "select count(*) from public.app_notification_dismissals where notification_id = $1",
        {id.toStdString()});
    // The count comes back from SQL as text.
    QCOMPARE(rows.at(0).at(0).value(), std::string("0"));
}

VENDIMO_UI_TEST_MAIN(NotificationsSheetTest)
#include "notifications_sheet_test.moc"
