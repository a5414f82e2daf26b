/*
 * Runs the promotions repository and the promotions page against a live test backend. initTestCase
 * signs in an owner account to learn its organization, adds a clerk account to that organization
 * with only "view_products" and "register_sales", and leaves the owner signed in. Each test first
 * deletes the organization's promotions through SQL, builds data with the repository called
 * synchronously through runTask, then checks the listing, the database or the page. loadedPage
 * puts the page in the per-test window that init creates and cleanup destroys. After each click
 * that reloads, the tests wait on the page's loaded signal.
 */
#include "features/products/data/products_repository.h"
#include "features/promotions/data/promotions_repository.h"
#include "features/promotions/promotion_dialog.h"
#include "features/promotions/promotions_page.h"
#include "shared/errors/map_error.h"
#include "shared/models/promotion.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/confirm_delete_dialog.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/menu_item.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/popup_menu.h"
#include "shared/widgets/sliding_search_bar.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/snack_bar_host.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/failure_of.h"
#include "support/record_names.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/test_backend_client.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using testsupport::namesOf;
using testsupport::runTask;
using testsupport::SignedInSession;

namespace {

// Every account created here uses this password, and signInAs passes it on each sign-in.
const QString password = QStringLiteral("senha-certa-1");
// Every product created by product() gets this same unit id.
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");
// The exact text failureOf must yield when the backend refuses a write from a member without the
// permission.
const QString denied = QStringLiteral("Você não tem permissão para esta operação.");

// Defaults to no period and all products, so a test only overrides dates or the product list when
// it needs a scoped promotion; type is "value" or "percent" as used here.
PromotionFormData promotionData(const QString &name, const QString &type, double value)
{
    PromotionFormData data;
    data.name = name;
    data.discountType = type;
    data.discountValue = value;
    data.isUnlimited = true;
    data.appliesToAllProducts = true;
    return data;
}

// An empty string for a missing label makes the comparison fail instead of dereferencing null.
QString textOf(const QWidget *row, const QString &name)
{
    const auto *label = row->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// Reads the count straight from the table, bypassing the repository, so it shows what the backend
// actually kept.
int promotionCount(const QString &organizationId)
{
    const auto rows
        = vendimo::test::sql("select count(*) from public.promotions where organization_id = $1",
                             {organizationId.toStdString()});
    return std::stoi(rows.at(0).at(0).value());
}

} // namespace

// The promotions screen and its repository against the real backend: what the dialog sends is
// what the backend keeps, and a member without "change_sale_price" can look but not change.
class PromotionsPageTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once before everything else, and calls init and cleanup around
    // each of the test slots that follow.
    void initTestCase();
    void init();
    void cleanup();
    void writesComeBackInTheListing();
    void searchIgnoresAccentsAndTakesPercentLiterally();
    void badgePriceAgreesWithTheDatabase();
    void pageSwitchesEditsAndDeletes();
    void memberWithoutPermissionOnlyLooks();
    void renderPictures();

private:
    void signInAs(const QString &email, const QString &key);
    QString product(const QString &name, double price);
    std::unique_ptr<PromotionsPage> loadedPage(const QString &search = {});
    void clearPromotions();

    // Session storage for every account in the run; all sign-ins here use this path.
    QTemporaryDir m_sessions;
    QString m_ownerEmail;
    QString m_clerkEmail;
    QString m_organizationId;
    // Replaced by signInAs; loadedPage builds each page over this session's provider.
    std::unique_ptr<SignedInSession> m_session;
    // Parent of every page a test builds; its 720x640 size also fixes the rendered pictures and
    // the click positions inside rows.
    std::unique_ptr<QWidget> m_window;
};

void PromotionsPageTest::initTestCase()
{
    QVERIFY(m_sessions.isValid());
    testsupport::useTestBackend();
    // The owner's session is needed only long enough to read the organization id that the clerk
    // account must join.
    m_ownerEmail = testsupport::createAccount(m_sessions.path(), "promo", password);
    signInAs(m_ownerEmail, QStringLiteral("owner"));
    m_organizationId = m_session->organizationId();
    m_session.reset();
    testsupport::AccountOptions clerk;
    clerk.joinOrganizationId = m_organizationId;
    clerk.permissions = {QStringLiteral("view_products"), QStringLiteral("register_sales")};
    m_clerkEmail = testsupport::createAccount(m_sessions.path(), "caixa", password, clerk);
    // Ends with the owner signed in, which every test except the clerk one expects.
    signInAs(m_ownerEmail, QStringLiteral("owner"));
}

void PromotionsPageTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(720, 640);
}

void PromotionsPageTest::cleanup()
{
    m_window.reset();
}

void PromotionsPageTest::signInAs(const QString &email, const QString &key)
{
    // The old session is destroyed before the new one opens on the same storage path, so at most
    // one exists at a time.
    m_session.reset();
    m_session = std::make_unique<SignedInSession>(m_sessions.path(), key, email, password);
    QCOMPARE(m_session->provider().status(), SessionStatus::Authenticated);
}

QString PromotionsPageTest::product(const QString &name, double price)
{
    ProductInput input;
    input.name = name;
    input.unitId = unitId;
    input.salePrice = price;
    // Created under whichever account is signed in, and returns the new product's id for linking
    // to promotions.
    return runTask(ProductsRepository().create(input, 0));
}

void PromotionsPageTest::clearPromotions()
{
    vendimo::test::sql("delete from public.promotions where organization_id = $1",
                       {m_organizationId.toStdString()});
}

std::unique_ptr<PromotionsPage> PromotionsPageTest::loadedPage(const QString &search)
{
    auto page = std::make_unique<PromotionsPage>(m_session->provider(), m_window.get());
    page->resize(m_window->size());
    m_window->show();
    page->show();
    // The spy is attached before load() so an emission during the call is still seen; otherwise it
    // waits up to 20 s and returns the page either way, leaving callers to check state or rows.
    QSignalSpy loaded(page.get(), &PromotionsPage::loaded);
    page->load(search);
    if (loaded.isEmpty())
        loaded.wait(20000);
    return page;
}

void PromotionsPageTest::writesComeBackInTheListing()
{
    clearPromotions();
    PromotionsRepository promotions;
    const QString rice = product(QStringLiteral("Arroz tipo 1"), 25);
    const QString beans = product(QStringLiteral("Feijão carioca"), 9);

    PromotionFormData value = promotionData(QStringLiteral("Desconto geral"), "value", 2.5);
    // Created first, so in the newest-first listing it comes second.
    const QString valueId = runTask(promotions.createV2(value));

    PromotionFormData percent = promotionData(QStringLiteral("Grãos da semana"), "percent", 7.5);
    percent.isUnlimited = false;
    percent.startsAt = QDateTime(QDate::currentDate(), QTime(0, 0));
    percent.endsAt = QDateTime(QDate::currentDate().addDays(7), QTime(0, 0));
    percent.appliesToAllProducts = false;
    // Ids are given as beans then rice, but productNames come back alphabetically ("Arroz" before
    // "Feijão"), and the ids are compared as a set below.
    percent.productIds = {beans, rice};
    const QString percentId = runTask(promotions.createV2(percent));

    // Newest first, with what was sent.
    QList<Promotion> listed = runTask(promotions.listV2());
    QCOMPARE(namesOf(listed),
             QStringList({QStringLiteral("Grãos da semana"), QStringLiteral("Desconto geral")}));
    const Promotion &listedPercent = listed.at(0);
    QCOMPARE(listedPercent.id, percentId);
    QCOMPARE(listedPercent.discountType, QStringLiteral("percent"));
    QCOMPARE(listedPercent.discountValue, 7.5);
    QCOMPARE(listedPercent.startsAt, percent.startsAt);
    QCOMPARE(listedPercent.endsAt, percent.endsAt);
    QVERIFY(!listedPercent.appliesToAllProducts);
    QCOMPARE(listedPercent.productNames,
             QStringList({QStringLiteral("Arroz tipo 1"), QStringLiteral("Feijão carioca")}));
    QCOMPARE(QSet<QString>(listedPercent.productIds.cbegin(), listedPercent.productIds.cend()),
             QSet<QString>({rice, beans}));
    const Promotion &listedValue = listed.at(1);
    QCOMPARE(listedValue.id, valueId);
    QCOMPARE(listedValue.discountValue, 2.5);
    QVERIFY(listedValue.isUnlimited && listedValue.appliesToAllProducts);
    // An unlimited promotion comes back with null start and end, not with stored dates.
    QVERIFY(!listedValue.startsAt && !listedValue.endsAt);

    // Both sides are sorted because the order of the links is not part of the contract checked
    // here.
    QStringList linked = runTask(promotions.promotionProductIds(percentId));
    linked.sort();
    QStringList expected{rice, beans};
    expected.sort();
    QCOMPARE(linked, expected);

    // Editing to all products sends no list, and the links go.
    percent.appliesToAllProducts = true;
    // percent still holds both product ids, so this checks that updateV2 leaves them out once
    // appliesToAllProducts is true.
    runTask(promotions.updateV2(percentId, percent));
    QVERIFY(runTask(promotions.promotionProductIds(percentId)).isEmpty());
    listed = runTask(promotions.listV2());
    QVERIFY(listed.at(0).appliesToAllProducts);
    QCOMPARE(listed.at(0).productNames, QStringList());

    // The flag comes first, then the id; valueId sits at index 1 because the newer promotion lists
    // first.
    runTask(promotions.setActive(false, valueId));
    QVERIFY(!runTask(promotions.listV2()).at(1).isActive);
    runTask(promotions.setActive(true, valueId));
    QVERIFY(runTask(promotions.listV2()).at(1).isActive);

    runTask(promotions.remove(valueId));
    QCOMPARE(namesOf(runTask(promotions.listV2())),
             QStringList({QStringLiteral("Grãos da semana")}));

    // The picker's products: active ones by name.
    const QString old = product(QStringLiteral("Aveia antiga"), 3);
    // Marks the product inactive so the picker list below must leave it out.
    runTask(ProductsRepository().setStatus(old, QStringLiteral("inactive")));
    QStringList offered;
    for (const Product &item : runTask(promotions.activeProducts()))
        offered.append(item.name);
    QVERIFY(!offered.contains(QStringLiteral("Aveia antiga")));
    // The picker orders by name, so "Arroz tipo 1" must come before "Feijão carioca".
    QVERIFY(offered.indexOf(QStringLiteral("Arroz tipo 1"))
            < offered.indexOf(QStringLiteral("Feijão carioca")));
}

void PromotionsPageTest::searchIgnoresAccentsAndTakesPercentLiterally()
{
    clearPromotions();
    PromotionsRepository promotions;
    // The name holds a literal percent sign, which the "50%" search below relies on.
    runTask(
        promotions.createV2(promotionData(QStringLiteral("Promoção de Verão 50%"), "percent", 50)));
    runTask(promotions.createV2(promotionData(QStringLiteral("Verão 500"), "value", 5)));
    runTask(promotions.createV2(promotionData(QStringLiteral("Inverno"), "value", 1)));

    // Names are sorted so each comparison ignores listing order.
    const auto found = [&](const QString &search) {
        QStringList names = namesOf(runTask(promotions.listV2(search)));
        names.sort();
        return names;
    };
    // "verao" matches both names spelled "Verão" regardless of accent and case, and not "Inverno".
    QCOMPARE(found(QStringLiteral("verao")),
             QStringList({QStringLiteral("Promoção de Verão 50%"), QStringLiteral("Verão 500")}));
    QCOMPARE(found(QStringLiteral("PROMOCAO")),
             QStringList({QStringLiteral("Promoção de Verão 50%")}));
    // Only the literal "50%" matches; if % were a wildcard, "Verão 500" would match too, since
    // "50" is followed by more text.
    QCOMPARE(found(QStringLiteral("50%")), QStringList({QStringLiteral("Promoção de Verão 50%")}));
    // A search of only spaces acts as no filter and returns all three.
    QCOMPARE(found(QStringLiteral("   ")).size(), 3);

    // The page's search bar reloads with what is typed.
    auto page = loadedPage();
    QCOMPARE(page->rows().size(), 3);
    // Created after the initial load, so only the reload caused by typing counts.
    QSignalSpy loaded(page.get(), &PromotionsPage::loaded);
    // The field is filled only after the bar is expanded.
    page->searchBar()->expand();
    page->searchBar()->field()->setText(QStringLiteral("inv"));
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 20000);
    QTRY_COMPARE(page->rows().size(), 1);
    QCOMPARE(textOf(page->rows().at(0), QStringLiteral("title")), QStringLiteral("Inverno"));
    page->searchBar()->field()->setText(QStringLiteral("nada disso"));
    // No match leaves the page in the Empty state, not in Rows with zero rows.
    QTRY_COMPARE_WITH_TIMEOUT(page->state(), PromotionsPage::State::Empty, 20000);
}

void PromotionsPageTest::badgePriceAgreesWithTheDatabase()
{
    clearPromotions();
    // 10.10 at 5% off is 10.10 × 0.95 = 9.595; both the database function and effectiveSalePrice
    // must round it to 9.60 for the badge to agree with the charge.
    const QString item = product(QStringLiteral("Biscoito recheado"), 10.10);
    PromotionFormData data = promotionData(QStringLiteral("Cinco por cento"), "percent", 5);
    data.appliesToAllProducts = false;
    data.productIds = {item};
    runTask(PromotionsRepository().createV2(data));

    // Only id and salePrice are set, enough for effectiveSalePrice to find the promotion by
    // product id.
    Product product;
    product.id = item;
    product.salePrice = 10.10;
    const double shown = effectiveSalePrice(product, runTask(PromotionsRepository().listV2()));
    // The price is cast to text in SQL and parsed as a double on this side.
    const auto rows = vendimo::test::sql(
        "select app_private.promotion_price($1::uuid, p.id, p.sale_price, now())::text "
        "from public.products p where p.id = $2::uuid",
        {m_organizationId.toStdString(), item.toStdString()});
    QCOMPARE(QString::fromStdString(rows.at(0).at(0).value()).toDouble(), 9.60);
    QCOMPARE(shown, 9.60);
}

void PromotionsPageTest::pageSwitchesEditsAndDeletes()
{
    clearPromotions();
    const QString soap = product(QStringLiteral("Sabonete neutro"), 3.5);
    PromotionFormData data = promotionData(QStringLiteral("Higiene em dobro"), "value", 1);
    data.appliesToAllProducts = false;
    data.productIds = {soap};
    const QString id = runTask(PromotionsRepository().createV2(data));

    auto page = loadedPage();
    QCOMPARE(page->state(), PromotionsPage::State::Rows);
    QVERIFY(page->newButton()->isVisible());
    QCOMPARE(page->newButton()->text(), QStringLiteral("Nova promoção"));
    // rowOf looks the row up by promotion id and yields null when there is none.
    QWidget *row = page->rowOf(id);
    QVERIFY(row);
    // A value discount is shown in reais with a comma decimal separator.
    QCOMPARE(textOf(row, QStringLiteral("discount")), QStringLiteral("R$ 1,00 de desconto"));
    QCOMPARE(textOf(row, QStringLiteral("scope")), QStringLiteral("Sabonete neutro"));
    // Unlimited and active reads "vigente", and the tag's "running" property is true.
    QCOMPARE(textOf(row, QStringLiteral("period")), QStringLiteral("Vigência ilimitada • vigente"));
    QVERIFY(row->findChild<QLabel *>(QStringLiteral("tag"))->property("running").toBool());

    // The switch turns it off on the backend, and the reloaded row says so.
    QSignalSpy loaded(page.get(), &PromotionsPage::loaded);
    auto *active = row->findChild<MaterialSwitch *>();
    QVERIFY(active->isEnabled() && active->isChecked());
    QTest::mouseClick(active, Qt::LeftButton);
    // The click updates the backend and reloads the page; wait() is true only if loaded is emitted
    // again.
    QVERIFY(loaded.wait(20000));
    // The row is looked up again because the reload may have replaced the row widgets.
    row = page->rowOf(id);
    QCOMPARE(textOf(row, QStringLiteral("period")), QStringLiteral("Vigência ilimitada • inativa"));
    QVERIFY(!row->findChild<QLabel *>(QStringLiteral("tag"))->property("running").toBool());
    QVERIFY(!row->findChild<MaterialSwitch *>()->isChecked());
    QVERIFY(!runTask(PromotionsRepository().listV2()).at(0).isActive);

    // Tapping the row edits it; switching to all products clears the links.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, 10));
    PromotionDialog *dialog = nullptr;
    // The dialog opens as the window's topmost ModalOverlay; the assignment inside the check keeps
    // the found pointer.
    QTRY_VERIFY_WITH_TIMEOUT(
        (dialog = qobject_cast<PromotionDialog *>(ModalOverlay::topmost(m_window.get()))), 20000);
    // The edit dialog starts with the promotion's linked product selected.
    QCOMPARE(dialog->selectedIds(), QStringList({soap}));
    // The promotion was scoped to one product, so this click turns "all products" on.
    QTest::mouseClick(dialog->allProductsSwitch(), Qt::LeftButton);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QVERIFY(loaded.wait(20000));
    QVERIFY(runTask(PromotionsRepository().promotionProductIds(id)).isEmpty());
    QCOMPARE(textOf(page->rowOf(id), QStringLiteral("scope")), QStringLiteral("Todos os produtos"));

    // "Nova promoção" creates through the same dialog; the new one comes first.
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(
        (dialog = qobject_cast<PromotionDialog *>(ModalOverlay::topmost(m_window.get()))), 20000);
    QCOMPARE(dialog->title(), QStringLiteral("Nova promoção"));
    dialog->nameField()->setText(QStringLiteral("Leve mais"));
    dialog->amountField()->setValue(0.75);
    // Both switches are toggled from the dialog's defaults for a new promotion before saving.
    QTest::mouseClick(dialog->unlimitedSwitch(), Qt::LeftButton);
    QTest::mouseClick(dialog->allProductsSwitch(), Qt::LeftButton);
    QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    QVERIFY(loaded.wait(20000));
    // Two rows now, with the new promotion listed first.
    QCOMPARE(page->rows().size(), 2);
    QCOMPARE(textOf(page->rows().at(0), QStringLiteral("title")), QStringLiteral("Leve mais"));
    QCOMPARE(textOf(page->rows().at(0), QStringLiteral("discount")),
             QStringLiteral("R$ 0,75 de desconto"));
    // Gone behind the page's back: the reload after the deletion below shows the list empty.
    vendimo::test::sql(
        "delete from public.promotions where organization_id = $1 and name = 'Leve mais'",
        {m_organizationId.toStdString()});

    // "Excluir" in the row's menu asks for the typed name.
    auto *more = page->rowOf(id)->findChild<IconButton *>();
    QVERIFY(more);
    QTest::mouseClick(more, Qt::LeftButton);
    PopupMenu *menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<PopupMenu *>(ModalOverlay::topmost(m_window.get()))));
    QCOMPARE(menu->item(0)->text(), QStringLiteral("Editar"));
    QCOMPARE(menu->item(1)->text(), QStringLiteral("Excluir"));
    QTest::mouseClick(menu->item(1), Qt::LeftButton);
    ConfirmDeleteDialog *confirm = nullptr;
    QTRY_VERIFY(
        (confirm = qobject_cast<ConfirmDeleteDialog *>(ModalOverlay::topmost(m_window.get()))));
    QCOMPARE(confirm->title(), QStringLiteral("Excluir \"Higiene em dobro\"?"));
    // Typed in lower case, so the confirmation accepts the name without regard to case.
    QTest::keyClicks(confirm->confirmationField()->lineEdit(), QStringLiteral("higiene em dobro"));
    QTest::mouseClick(confirm->deleteButton(), Qt::LeftButton);
    QVERIFY(loaded.wait(20000));
    // Empty, because "Leve mais" was already removed through SQL and the deletion took the last
    // one.
    QCOMPARE(page->state(), PromotionsPage::State::Empty);
    // The database confirms nothing is left for the organization.
    QCOMPARE(promotionCount(m_organizationId), 0);
}

void PromotionsPageTest::memberWithoutPermissionOnlyLooks()
{
    clearPromotions();
    // Created as owner before switching, so the clerk has a row to look at.
    const QString id = runTask(
        PromotionsRepository().createV2(promotionData(QStringLiteral("Só olhar"), "value", 1)));
    signInAs(m_clerkEmail, QStringLiteral("clerk"));

    auto page = loadedPage();
    QCOMPARE(page->state(), PromotionsPage::State::Rows);
    // Without "change_sale_price" the new button is hidden, the switch is disabled and the row has
    // no menu button.
    QVERIFY(page->newButton()->isHidden());
    QWidget *row = page->rowOf(id);
    QVERIFY(row);
    QVERIFY(!row->findChild<MaterialSwitch *>()->isEnabled());
    QVERIFY(!row->findChild<IconButton *>());

    const PromotionFormData refused = promotionData(QStringLiteral("Invasão"), "value", 1);
    // The repository write is refused as well, so the rule holds on the backend and not only in
    // the widgets; the count stays at 1.
    QCOMPARE(testsupport::failureOf(PromotionsRepository().createV2(refused)), denied);
    QCOMPARE(promotionCount(m_organizationId), 1);
    // Restores the owner for the tests that follow.
    signInAs(m_ownerEmail, QStringLiteral("owner"));
}

void PromotionsPageTest::renderPictures()
{
    clearPromotions();
    PromotionsRepository promotions;
    const QString milk = product(QStringLiteral("Leite integral 1 L"), 5.49);
    const QString coffee = product(QStringLiteral("Café torrado 500 g"), 18.9);

    // Ended: it ran from 40 to 30 days ago.
    PromotionFormData ended = promotionData(QStringLiteral("Carnaval"), "percent", 15);
    ended.isUnlimited = false;
    ended.startsAt = QDateTime(QDate::currentDate().addDays(-40), QTime(0, 0));
    ended.endsAt = QDateTime(QDate::currentDate().addDays(-30), QTime(0, 0));
    runTask(promotions.createV2(ended));
    // Paused: unlimited and scoped to milk, then switched off below.
    PromotionFormData paused = promotionData(QStringLiteral("Leite em conta"), "value", 0.5);
    paused.appliesToAllProducts = false;
    paused.productIds = {milk};
    const QString pausedId = runTask(promotions.createV2(paused));
    runTask(promotions.setActive(false, pausedId));
    // Running: starts today with no end date, scoped to two products.
    PromotionFormData running = promotionData(QStringLiteral("Semana do café"), "percent", 7.5);
    running.isUnlimited = false;
    running.startsAt = QDateTime(QDate::currentDate(), QTime(0, 0));
    running.appliesToAllProducts = false;
    running.productIds = {coffee, milk};
    runTask(promotions.createV2(running));

    auto page = loadedPage();
    QCOMPARE(page->rows().size(), 3);
    // Saves a picture showing the ended, paused and running rows together.
    QVERIFY(testsupport::saveRender(m_window.get(), QStringLiteral("promotions_page_rows")));

    clearPromotions();
    // The empty page is loaded before the old page is destroyed, so only the empty one is left in
    // the window for the second picture.
    auto empty = loadedPage();
    page.reset();
    QCOMPARE(empty->state(), PromotionsPage::State::Empty);
    QVERIFY(testsupport::saveRender(m_window.get(), QStringLiteral("promotions_page_empty")));
}

// Supplies main for this test class; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
VENDIMO_UI_TEST_MAIN(PromotionsPageTest)
#include "promotions_page_test.moc"
