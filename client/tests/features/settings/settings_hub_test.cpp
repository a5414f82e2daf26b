/*
 * Checks the settings hub: which cards hubTiles picks from a user's permissions, the
 * per-organization counts HubCountsRepository reads from the test backend, and how SettingsHubPage
 * handles count loads that finish out of order. HeldCounts stands in for the repository in the
 * page tests and holds each load until the test raises its released counter, so the test decides
 * when answers arrive. The backend test signs in two fresh accounts, creates rows for only one of
 * them and compares both accounts' counts. renderPictures saves a wide and a narrow image of the
 * hub.
 */
#include "features/settings/data/hub_counts_repository.h"
#include "features/settings/settings_hub_page.h"
#include "features/settings/settings_hub_tiles.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_client.h"
#include "shared/navigation/navigator.h"
#include "shared/navigation/titled_page.h"

#include "shared/widgets/ui_test_main.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/test_backend_client.h"

#include <QJsonObject>
#include <QTimer>
#include <qcorotimer.h>
#include <QTemporaryDir>

#include <memory>

using testsupport::runTask;

namespace {

// One password serves both for creating each test account and for signing it in, so the two calls
// must stay in step.
const QString password = QStringLiteral("senha-certa-1");

// Builds a ShellAccess from permission codes and an optional administrator flag; repeated codes
// collapse into one entry of the set.
ShellAccess withPermissions(const QStringList &codes, bool administrator = false)
{
    ShellAccess access;
    access.administrator = administrator;
    access.permissions = QSet<QString>(codes.cbegin(), codes.cend());
    return access;
}

// Keeps the tiles' order, so the comparisons below check the order of the cards as well as which
// ones appear.
QStringList titles(const QList<HubTile> &tiles)
{
    QStringList result;
    for (const HubTile &tile : tiles)
        result.append(tile.title);
    return result;
}

// Counts that answer when the test says, to order two loads the way the backend cannot.
class HeldCounts : public HubCountsRepository
{
public:
    // Each call takes the next number (1, 2, …), then polls every 5 ms until released reaches that
    // number. It then maps every requested key to ten times the number, so call 1 answers 10 and
    // call 2 answers 20, and the test can tell which load produced a shown count.
    QCoro::Task<QHash<QString, qint64>> loadCounts(QStringList keys) const override
    {
        ++calls;
        const int call = calls;
        // A single-shot 5 ms timer lets the event loop run between checks, so the page and the
        // test keep working while a load is held.
        while (released < call) {
            QTimer pause;
            pause.setSingleShot(true);
            pause.start(5);
            co_await pause;
        }
        QHash<QString, qint64> counts;
        for (const QString &key : keys)
            counts.insert(key, call * 10);
        co_return counts;
    }

    // Mutable because loadCounts is const; the tests read it to see how many loads the page has
    // started.
    mutable int calls = 0;
    // A call numbered n waits while released is below n, so released = 2 lets calls 1 and 2
    // through and released = 100 lets the first hundred answer at once.
    int released = 0;
};

} // namespace

// The settings hub: which cards a user sees, and the counts they carry.
class SettingsHubTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cardsFollowPermissions_data();
    void cardsFollowPermissions();
    void countsComeFromTheOrganizationOnly();
    void returningFromAPageReloadsCountsAndDropsStaleOnes();
    void renderPictures();

private:
    // Holds the session files of the signed-in clients; each client gets its own options from
    // isolatedOptions under this directory.
    QTemporaryDir m_sessions;
};

void SettingsHubTest::initTestCase()
{
    // The backend test writes sessions here, so every later test needs the directory to exist.
    QVERIFY(m_sessions.isValid());
    testsupport::useTestBackend();
}

void SettingsHubTest::cardsFollowPermissions_data()
{
    QTest::addColumn<ShellAccess>("access");
    QTest::addColumn<QStringList>("expected");
    // With no codes and no administrator flag the hub shows no card at all.
    QTest::newRow("no codes") << withPermissions({}) << QStringList();
    // The administrator row sets out the full list of cards and their order; the other rows each
    // check a subset of it.
    QTest::newRow("administrator sees every built register")
        << withPermissions({}, true)
        << QStringList{"Setores",   "Unidades", "Clientes",           "Fornecedores",
                       "Promoções", "Serviços", "Meios de pagamento", "Cadastrar PIX"};
    QTest::newRow("each code opens its own card")
        << withPermissions({"manage_suppliers", "change_sale_price"})
        << QStringList{"Fornecedores", "Promoções"};
    // A single code can open more than one card, and two codes can open the same card:
    // register_sales and view_financial both open Clientes.
    QTest::newRow("selling opens the customers and services cards")
        << withPermissions({"register_sales"}) << QStringList{"Clientes", "Serviços"};
    QTest::newRow("the financial book opens the customers card")
        << withPermissions({"view_financial"}) << QStringList{"Clientes"};
    QTest::newRow("settings open the payment methods and the PIX key")
        << withPermissions({"manage_settings"})
        << QStringList{"Meios de pagamento", "Cadastrar PIX"};
    // Product rights alone give an empty hub, the same result as no codes at all.
    QTest::newRow("products rights open no register card")
        << withPermissions({"manage_products", "create_products"}) << QStringList();
}

void SettingsHubTest::cardsFollowPermissions()
{
    QFETCH(ShellAccess, access);
    QFETCH(QStringList, expected);
    QCOMPARE(titles(hubTiles(access)), expected);
}

void SettingsHubTest::countsComeFromTheOrganizationOnly()
{
    const QString ownerEmail = testsupport::createAccount(m_sessions.path(), "hub", password);
    const QString otherEmail = testsupport::createAccount(m_sessions.path(), "hubvizinho", password);
    // Returns a client that has been initialized and signed in; the key passed to isolatedOptions
    // keeps each account's session apart from the other's.
    const auto signedIn = [&](const QString &email, const QString &key) {
        auto client = std::make_unique<SupabaseClient>(
            testsupport::backendUrl(), testsupport::backendAnonKey(),
            testsupport::isolatedOptions(m_sessions.path(), key));
        runTask(client->initialize());
        runTask(SupabaseAuthRepository(client.get()).signInWithPassword(email, password));
        return client;
    };
    auto owner = signedIn(ownerEmail, QStringLiteral("hub-owner"));
    auto other = signedIn(otherEmail, QStringLiteral("hub-other"));
    // create_supplier gets every optional field as JSON null, so the supplier is created with only
    // the name inserted below.
    const QJsonObject noDetails{{"p_trade_name", QJsonValue()}, {"p_document", QJsonValue()},
                                {"p_phone", QJsonValue()},      {"p_email", QJsonValue()},
                                {"p_address", QJsonValue()},    {"p_notes", QJsonValue()}};
    for (const QString &name : {QStringLiteral("Atacado Um"), QStringLiteral("Atacado Dois")}) {
        QJsonObject params = noDetails;
        params.insert(QStringLiteral("p_name"), name);
        runTask(owner->rpc(QStringLiteral("create_supplier"), params));
    }
    // The sector row needs the owner's organization id, read from the organization object that
    // get_session_context returns.
    runTask(owner->from(QStringLiteral("withdrawal_sectors"))
                .insert(QJsonObject{{"name", "Copa"},
                                    {"organization_id",
                                     runTask(owner->rpc(QStringLiteral("get_session_context")))
                                         .toObject()
                                         .value("organization")
                                         .toObject()
                                         .value("id")}})
                .execute());

    // The keys include "unknown", which the repository must leave out of the result rather than
    // answer with zero.
    const QStringList keys{"sectors", "units", "suppliers", "promotions", "unknown"};
    const QHash<QString, qint64> mine = runTask(HubCountsRepository(owner.get()).loadCounts(keys));
    QCOMPARE(mine.value("suppliers"), 2);
    QCOMPARE(mine.value("sectors"), 1);
    // The eight standard units are shared by every organization.
    QCOMPARE(mine.value("units"), 8);
    QCOMPARE(mine.value("promotions"), 0);
    QVERIFY(!mine.contains("unknown"));
    // The neighbouring account sees none of the owner's suppliers or sectors, so the counts are
    // limited to the caller's organization.
    const QHash<QString, qint64> theirs = runTask(HubCountsRepository(other.get()).loadCounts(keys));
    QCOMPARE(theirs.value("suppliers"), 0);
    QCOMPARE(theirs.value("sectors"), 0);
}

void SettingsHubTest::returningFromAPageReloadsCountsAndDropsStaleOnes()
{
    // No load is released yet, so every count the page asks for stays pending until the test
    // raises released.
    auto counts = std::make_shared<HeldCounts>();
    Navigator navigator;
    auto *hub = new SettingsHubPage(withPermissions({"manage_suppliers"}), counts,
                                    [](const HubTile &) { return new QWidget; });
    navigator.setFirstPage(hub);
    navigator.resize(420, 700);
    navigator.show();
    // Showing the navigator with the hub as its first page starts exactly one count load.
    QCOMPARE(counts->calls, 1);
    // -1 is what shownCount gives while no answer has reached the card, because call 1 is still
    // held.
    QCOMPARE(hub->shownCount("suppliers"), -1);

    // The user opens and leaves the suppliers page before the first count arrives.
    hub->open(hub->cards().first()->tile());
    navigator.pop();
    // Popping back to the hub starts a second load; QTRY_COMPARE keeps polling until the page has
    // asked again.
    QTRY_COMPARE(counts->calls, 2);
    // The second answer comes first; the first one, older, must not overwrite it.
    counts->released = 2;
    QTest::qWait(50);
    // 20 is call 2's answer (2 × 10), the load started when the user came back to the hub.
    QTRY_COMPARE(hub->shownCount("suppliers"), 20);
    counts->released = 1;
    QTest::qWait(50);
    // Call 1's answer of 10 belongs to the older load and must leave the card at 20.
    QCOMPARE(hub->shownCount("suppliers"), 20);
}

void SettingsHubTest::renderPictures()
{
    auto counts = std::make_shared<HeldCounts>();
    // Releasing well past any call number lets every load answer at once, so the images show
    // counts and no pending cards.
    counts->released = 100;
    Navigator navigator;
    navigator.setFirstPage(new TitledPage(QStringLiteral("Configurações"),
                                     new SettingsHubPage(withPermissions({}, true), counts)));
    navigator.resize(900, 640);
    navigator.show();
    // The same navigator is saved twice, at 900 px and at 400 px wide, to capture both the wide
    // and the narrow arrangement of the cards.
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("settings_hub_wide")));
    navigator.resize(400, 700);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("settings_hub_narrow")));
}

VENDIMO_UI_TEST_MAIN(SettingsHubTest)
#include "settings_hub_test.moc"
