/*
 * Exercises the stock page against a live test backend, reading back what each of its three tabs
 * lists and offers. initTestCase creates an owner account, two products, a withdrawal sector and
 * hand-written entry and movement rows, plus a member who may only view stock; their ids are kept
 * in the fields for the tests that follow. Each test signs in again, puts a fresh page into a
 * Navigator through showPage, and learns when a tab has finished reading from the page's loaded
 * signal, whose first argument is the tab index. The reversal tests make their own rows, so the
 * shared rows stay as initTestCase left them.
 */
#include "features/products/data/products_repository.h"
#include "features/shell/main_shell.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/stock_entry_form_page.h"
#include "features/stock/stock_page.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/justification_dialog.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/tab_bar.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/failure_of.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/widget_lookup.h"

#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

using testsupport::runTask;
using testsupport::SignedInSession;
using testsupport::text;

namespace {

// Shared by the owner and the member accounts; SignedInSession signs in with it in every test.
const QString password = QStringLiteral("senha-certa-1");
// Every product created here points at this one fixed unit id.
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// Returns the new product's id. The given stock becomes the product's opening stock, which the
// adjustments tab later lists as a row of its own.
QString createProduct(const QString &name, double stock)
{
    ProductInput input;
    input.name = name;
    input.unitId = unitId;
    input.salePrice = 10;
    return runTask(ProductsRepository().create(input, stock));
}

// Rows written as the operator, as the stock procedures leave them, so the lists can be read
// without going through them (and a sale's exit exists before any sale can be made).
QString insertEntry(const QString &organizationId, const QString &productId, double quantity,
                    double unitCost, const QString &status, const QString &supplier,
                    const QString &effectiveAt)
{
    // The row's total_cost is worked out in SQL as quantity times unit cost, so 5 × 12.5 gives the
    // R$ 62,50 and 2 × 4 the R$ 8,00 that the tests read back. canceled_at is set for any status
    // but 'active', an empty supplier is stored as null, and [0][0] is the id from the returning
    // clause.
    return QString::fromStdString(*vendimo::test::sql(
        "insert into public.stock_entries (organization_id, product_id, quantity, unit_cost, "
        "total_cost, status, canceled_at, supplier_name_snapshot, effective_at) "
        "values ($1, $2, $3::numeric, $4::numeric, $3::numeric * $4::numeric, $5, "
        "case when $5 = 'active' then null else now() end, nullif($6, ''), $7::timestamptz) "
        "returning id",
        {text(organizationId), text(productId), std::to_string(quantity), std::to_string(unitCost),
         text(status), text(supplier), text(effectiveAt)})[0][0]);
}

// previous_stock and resulting_stock are always written as 20, whatever the quantity. An empty
// sector or reference id is stored as null; a non-null reference_id is what marks an exit as
// belonging to a sale.
QString insertMovement(const QString &organizationId, const QString &productId, const QString &type,
                       double quantity, const QString &sectorId, const QString &referenceId,
                       const QString &effectiveAt)
{
    return QString::fromStdString(*vendimo::test::sql(
        "insert into public.stock_movements (organization_id, product_id, type, quantity, "
        "previous_stock, resulting_stock, withdrawal_sector_id, reference_id, effective_at) "
        "values ($1, $2, $3, $4::numeric, 20, 20, nullif($5, '')::uuid, nullif($6, '')::uuid, "
        "$7::timestamptz) returning id",
        {text(organizationId), text(productId), text(type), std::to_string(quantity),
         text(sectorId), text(referenceId), text(effectiveAt)})[0][0]);
}

// Titles are collected in model order, so comparing the list also checks order: the coffee entry,
// dated 5 March, comes before the sugar entry of 4 March.
QStringList rowTitles(const ItemList *list)
{
    QStringList titles;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        titles << list->model()->item(row).title;
    return titles;
}

// Null when the model has no row with that id, so callers can QVERIFY the pointer before reading
// fields.
const ListItem *rowOf(const ItemList *list, const QString &id)
{
    const int row = list->model()->rowOf(id);
    return row < 0 ? nullptr : &list->model()->item(row);
}

// Waits for the tab's next load to end; false when it never ends.
bool waitForLoad(QSignalSpy &loads, int tab)
{
    // Matches any load of the tab recorded since the spy was made or last cleared, not only ones
    // arriving after the call. That is why callers clear the spy once a tab has already loaded.
    // The wait gives up after ten seconds.
    return QTest::qWaitFor(
        [&loads, tab] {
            for (const QList<QVariant> &load : std::as_const(loads)) {
                if (load.at(0).toInt() == tab)
                    return true;
            }
            return false;
        },
        10000);
}

// The page as the first page of `navigator`, once its first tab has loaded; null if it never did.
StockPage *showPage(Navigator &navigator, SessionProvider &session, int tab = 0)
{
    // The spy is attached before the page is shown, so the first load cannot be emitted before
    // anything is listening.
    auto *page = new StockPage(session, tab, false);
    QSignalSpy loads(page, &StockPage::loaded);
    navigator.setFirstPage(page);
    // 480 wide is the narrow layout; renderPictures uses 1100 for the wide one.
    navigator.resize(480, 760);
    navigator.show();
    return waitForLoad(loads, tab) ? page : nullptr;
}

// Presses the reversal button drawn at the end of the row, as a person clicks it.
void clickRowAction(ItemList *list, const QString &id)
{
    QListView *view = list->view();
    const QModelIndex index = list->model()->index(list->model()->rowOf(id));
    // Scrolled into view first, so the visual rectangle, and with it the click point, lies inside
    // the viewport.
    view->scrollTo(index);
    // The delegate computes where the row's action button is drawn; the click lands at the centre
    // of that rectangle.
    const QRect button = ListItemDelegate::actionRect(view->visualRect(index), 1, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
}

JustificationDialog *openDialog(QWidget *window)
{
    JustificationDialog *dialog = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            // Polled for up to two seconds. The result is null both when no overlay appears and
            // when the topmost overlay is not a JustificationDialog.
            dialog = qobject_cast<JustificationDialog *>(ModalOverlay::topmost(window));
            return dialog != nullptr;
        },
        2000);
    return shown ? dialog : nullptr;
}

} // namespace

// The stock page against the real backend: what each tab lists and offers to whom, tabs read
// once, reversals through the reason dialog, and the pictures of the page in and out of the
// shell.
class StockPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tabsListTheirRowsAndReadOnce();
    void memberWithoutRegisterPermissionsSeesTotalsOnly();
    void savedFormReloadsItsTab();
    void reversalsAskAReasonAndReload();
    void refusedReversalShowsTheMessageWithoutReloading();
    void renderPictures();

private:
    // Holds the files the test accounts are created in; every SignedInSession is opened against
    // its path.
    QTemporaryDir m_dir;
    QString m_ownerEmail;
    QString m_memberEmail;
    QString m_organizationId;
    // Product ids; the coffee and the sugar products each start with 20 in stock.
    QString m_coffee;
    QString m_sugar;
    QString m_sector;
    // Ids of the rows initTestCase writes. The tests look these rows up by id, so they never
    // depend on which row sits where.
    QString m_activeEntry;
    QString m_cancelledEntry;
    QString m_internalExit;
    QString m_saleExit;
    QString m_gain;
    QString m_loss;
};

void StockPageTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Chosen before any account is created, so the accounts, products and SQL rows all go to the
    // test backend.
    testsupport::useTestBackend();
    m_ownerEmail = testsupport::createAccount(m_dir.path(), QStringLiteral("estoque"), password);
    // The owner session has to stay open while the products are created, because createProduct
    // goes through the repository as that user.
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    m_organizationId = owner.organizationId();
    QVERIFY(!m_organizationId.isEmpty());
    m_coffee = createProduct(QStringLiteral("Café Torrado"), 20);
    m_sugar = createProduct(QStringLiteral("Açúcar Cristal"), 20);
    m_sector = QString::fromStdString(*vendimo::test::sql(
        "insert into public.withdrawal_sectors (organization_id, name) values ($1, 'Cozinha') "
        "returning id",
        {text(m_organizationId)})[0][0]);

    // Entries and movements carry fixed, distinct effective_at times, so each tab's order is known
    // in advance.
    m_activeEntry = insertEntry(m_organizationId, m_coffee, 5, 12.5, QStringLiteral("active"),
                                QStringLiteral("Torrefação Sul"), "2025-03-05T10:00:00-03:00");
    m_cancelledEntry = insertEntry(m_organizationId, m_sugar, 2, 4, QStringLiteral("canceled"),
                                   QString(), "2025-03-04T10:00:00-03:00");
    // Has no reference id, so it is an internal withdrawal that the page may offer to reverse.
    m_internalExit = insertMovement(m_organizationId, m_coffee, QStringLiteral("exit"), 1, m_sector,
                                    QString(), "2025-03-05T11:00:00-03:00");
    // What a sale leaves: an exit pointing at the sale, which only the sale may undo.
    m_saleExit = insertMovement(m_organizationId, m_sugar, QStringLiteral("exit"), 2, m_sector,
                                QStringLiteral("00000000-0000-4000-8000-00000000abcd"),
                                "2025-03-04T11:00:00-03:00");
    // A positive and a negative adjustment, which the adjustments tab shows with the Success and
    // Warning tones.
    m_gain = insertMovement(m_organizationId, m_coffee, QStringLiteral("adjustment"), 3, QString(),
                            QString(), "2025-03-05T12:00:00-03:00");
    m_loss = insertMovement(m_organizationId, m_sugar, QStringLiteral("adjustment"), -2, QString(),
                            QString(), "2025-03-04T12:00:00-03:00");

    // The member joins the owner's organization with only view_stock, so the member reads the same
    // rows but has no register permissions.
    m_memberEmail = testsupport::createAccount(
        m_dir.path(), QStringLiteral("estoque-leitor"), password,
        {.joinOrganizationId = m_organizationId, .permissions = {QStringLiteral("view_stock")}});
}

void StockPageTest::tabsListTheirRowsAndReadOnce()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    StockPage *page = showPage(navigator, owner.provider());
    QVERIFY(page);
    // Made after showPage returns, so the Entries load that showPage waited for is not counted
    // here.
    QSignalSpy loads(page, &StockPage::loaded);

    ItemList *entries = page->list(StockPage::Entries);
    QCOMPARE(rowTitles(entries), (QStringList{QStringLiteral("Café Torrado"),
                                              QStringLiteral("Açúcar Cristal (cancelada)")}));
    const ListItem *active = rowOf(entries, m_activeEntry);
    const ListItem *cancelled = rowOf(entries, m_cancelledEntry);
    QVERIFY(active && cancelled);
    // The subtitle starts with quantity × unit cost, then the supplier; the rest, after the
    // newline, is not checked.
    QVERIFY(active->subtitle.startsWith(QStringLiteral("5 × R$ 12,50 — Torrefação Sul\n")));
    QCOMPARE(active->actions.size(), 1);
    QCOMPARE(active->actions.first().toolTip, QStringLiteral("Cancelar entrada"));
    QVERIFY(cancelled->actions.isEmpty());
    // A cancelled entry still shows its total, 2 × R$ 4,00.
    QCOMPARE(cancelled->trailingText, QStringLiteral("R$ 8,00"));
    QCOMPARE(cancelled->pictureBadge.tone, ListTone::Neutral);
    QVERIFY(!cancelled->pictureBadge.iconName.isEmpty());
    QVERIFY(page->newButton(StockPage::Entries)->isVisible());
    QCOMPARE(page->newButton(StockPage::Entries)->text(), QStringLiteral("Nova entrada"));

    // The other tabs are read when first shown, and only then.
    QVERIFY(page->isLoading(StockPage::Exits));
    page->tabBar()->setCurrentIndex(StockPage::Exits);
    QVERIFY(waitForLoad(loads, StockPage::Exits));
    ItemList *exits = page->list(StockPage::Exits);
    QCOMPARE(exits->model()->rowCount(), 2);
    QCOMPARE(rowOf(exits, m_internalExit)->actions.size(), 1);
    QCOMPARE(rowOf(exits, m_internalExit)->actions.first().toolTip,
             QStringLiteral("Estornar saída"));
    QVERIFY(rowOf(exits, m_internalExit)->subtitle.startsWith(QStringLiteral("1 un — Cozinha\n")));
    QVERIFY(rowOf(exits, m_saleExit)->actions.isEmpty());
    // Only the current tab's new button is visible.
    QVERIFY(!page->newButton(StockPage::Entries)->isVisible());
    QVERIFY(page->newButton(StockPage::Exits)->isVisible());

    page->tabBar()->setCurrentIndex(StockPage::Adjustments);
    QVERIFY(waitForLoad(loads, StockPage::Adjustments));
    ItemList *adjustments = page->list(StockPage::Adjustments);
    // The opening stock of each product is an adjustment too.
    QCOMPARE(adjustments->model()->rowCount(), 4);
    QVERIFY(rowOf(adjustments, m_gain) && rowOf(adjustments, m_loss));
    const ListItem &gain = *rowOf(adjustments, m_gain);
    const ListItem &loss = *rowOf(adjustments, m_loss);
    QVERIFY(gain.subtitle.startsWith(QStringLiteral("Diferença: +3\n")));
    QCOMPARE(gain.pictureBadge.tone, ListTone::Success);
    QVERIFY(loss.subtitle.startsWith(QStringLiteral("Diferença: -2\n")));
    QCOMPARE(loss.pictureBadge.tone, ListTone::Warning);

    // Going back shows what was read; F5 reads the shown tab again.
    const qsizetype before = loads.size();
    page->tabBar()->setCurrentIndex(StockPage::Entries);
    page->tabBar()->setCurrentIndex(StockPage::Exits);
    // Waits 300 ms so that any re-read of a tab that was already read would have time to show up
    // in the spy.
    QTest::qWait(300);
    QCOMPARE(loads.size(), before);
    // The key press only reaches the page when the window is active and the list has focus.
    navigator.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&navigator));
    exits->view()->setFocus();
    QTest::keyClick(exits->view(), Qt::Key_F5);
    QTRY_COMPARE(loads.size(), before + 1);
    QCOMPARE(loads.last().at(0).toInt(), int(StockPage::Exits));
}

void StockPageTest::memberWithoutRegisterPermissionsSeesTotalsOnly()
{
    SignedInSession member(m_dir.path(), m_memberEmail, m_memberEmail, password);
    Navigator navigator;
    StockPage *page = showPage(navigator, member.provider());
    QVERIFY(page);
    QSignalSpy loads(page, &StockPage::loaded);
    ItemList *entries = page->list(StockPage::Entries);
    QCOMPARE(entries->model()->rowCount(), 2);
    // The member sees the same totals as the owner, 5 × 12.50 = 62.50.
    QCOMPARE(rowOf(entries, m_activeEntry)->trailingText, QStringLiteral("R$ 62,50"));
    QCOMPARE(rowOf(entries, m_cancelledEntry)->trailingText, QStringLiteral("R$ 8,00"));
    page->tabBar()->setCurrentIndex(StockPage::Exits);
    QVERIFY(waitForLoad(loads, StockPage::Exits));
    for (const ItemList *list : {entries, page->list(StockPage::Exits)}) {
        for (int row = 0; row < list->model()->rowCount(); ++row)
            QVERIFY(list->model()->item(row).actions.isEmpty());
    }
    // Without register permissions the page creates no new button at all, so newButton returns
    // null rather than a hidden button.
    for (const StockPage::Tab tab : {StockPage::Entries, StockPage::Exits, StockPage::Adjustments})
        QVERIFY(!page->newButton(tab));
}

void StockPageTest::savedFormReloadsItsTab()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    StockPage *page = showPage(navigator, owner.provider());
    QVERIFY(page);
    QSignalSpy loads(page, &StockPage::loaded);

    // Leaving the form without saving keeps the rows read.
    QTest::mouseClick(page->newButton(StockPage::Entries), Qt::LeftButton);
    auto *form = qobject_cast<StockEntryFormPage *>(navigator.currentPage());
    QVERIFY(form);
    // finish(false) is leaving the form without saving; the page must come back without reading
    // again.
    form->finish(false);
    QTRY_COMPARE(navigator.currentPage(), page);
    QTest::qWait(200);
    QVERIFY(loads.isEmpty());

    QTest::mouseClick(page->newButton(StockPage::Entries), Qt::LeftButton);
    form = qobject_cast<StockEntryFormPage *>(navigator.currentPage());
    QVERIFY(form);
    // finish(true) is a saved form, which must make the page read the Entries tab again.
    form->finish(true);
    QVERIFY(waitForLoad(loads, StockPage::Entries));
}

void StockPageTest::reversalsAskAReasonAndReload()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    // This entry and exit are created through the repository, so reversing them leaves the shared
    // rows from initTestCase untouched.
    StockRepository repository;
    StockEntryInput received;
    received.productId = m_coffee;
    received.quantity = 4;
    received.unitCost = 3;
    const QString entryId = runTask(repository.createEntry(received)).id;
    StockExitInput taken;
    taken.productId = m_coffee;
    taken.quantity = 1;
    taken.withdrawalSectorId = m_sector;
    const QString exitId = runTask(repository.createExit(taken)).id;

    Navigator navigator;
    StockPage *page = showPage(navigator, owner.provider());
    QVERIFY(page);
    QSignalSpy loads(page, &StockPage::loaded);
    ItemList *entries = page->list(StockPage::Entries);
    QVERIFY(rowOf(entries, entryId));

    // Without a reason the dialog stays; "Voltar" leaves the entry as it was.
    clickRowAction(entries, entryId);
    JustificationDialog *dialog = openDialog(&navigator);
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Cancelar entrada"));
    // A reason made only of spaces counts as no reason: confirming it must leave the dialog as the
    // topmost overlay.
    dialog->reasonField()->setText(QStringLiteral("  "));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTest::qWait(100);
    QCOMPARE(ModalOverlay::topmost(&navigator), dialog);
    QTest::mouseClick(testsupport::buttonNamed(dialog, QStringLiteral("Voltar")), Qt::LeftButton);
    QTRY_VERIFY(!ModalOverlay::topmost(&navigator));
    QTest::qWait(200);
    QVERIFY(loads.isEmpty());

    clickRowAction(entries, entryId);
    dialog = openDialog(&navigator);
    QVERIFY(dialog);
    // Typed into the editor key by key, as a person types, rather than set in one go.
    QTest::keyClicks(dialog->reasonField()->editor(), QStringLiteral("Nota em dobro"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QVERIFY(waitForLoad(loads, StockPage::Entries));
    QCOMPARE(testsupport::shownMessage(navigator.window()),
             QStringLiteral("Entrada cancelada e estornada."));
    // After cancelling, the row is read again with the "(cancelada)" suffix and no action left.
    QCOMPARE(rowOf(entries, entryId)->title, QStringLiteral("Café Torrado (cancelada)"));
    QVERIFY(rowOf(entries, entryId)->actions.isEmpty());

    // Cleared before switching tabs, and cleared again after the first Exits load, so the wait
    // after confirming needs the reload that the reversal causes.
    loads.clear();
    page->tabBar()->setCurrentIndex(StockPage::Exits);
    QVERIFY(waitForLoad(loads, StockPage::Exits));
    loads.clear();
    clickRowAction(page->list(StockPage::Exits), exitId);
    dialog = openDialog(&navigator);
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("Estornar saída"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Estornar"));
    QTest::keyClicks(dialog->reasonField()->editor(), QStringLiteral("Setor errado"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QVERIFY(waitForLoad(loads, StockPage::Exits));
    // After the entry's message has had its time.
    QTRY_COMPARE_WITH_TIMEOUT(testsupport::shownMessage(navigator.window()),
                              QStringLiteral("Saída estornada e estoque devolvido."), 10000);
}

void StockPageTest::refusedReversalShowsTheMessageWithoutReloading()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    // Made active, so the page offers the reversal when it first reads the tab.
    const QString entryId = insertEntry(m_organizationId, m_sugar, 1, 2, QStringLiteral("active"),
                                        QString(), "2025-03-06T10:00:00-03:00");
    Navigator navigator;
    StockPage *page = showPage(navigator, owner.provider());
    QVERIFY(page);
    QSignalSpy loads(page, &StockPage::loaded);
    // Cancelled elsewhere while the page still offers its reversal.
    vendimo::test::sql("update public.stock_entries set status = 'canceled', canceled_at = now() "
                       "where id = $1",
                       {text(entryId)});

    clickRowAction(page->list(StockPage::Entries), entryId);
    JustificationDialog *dialog = openDialog(&navigator);
    QVERIFY(dialog);
    QTest::keyClicks(dialog->reasonField()->editor(), QStringLiteral("Duplicada"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(!testsupport::shownMessage(navigator.window()).isEmpty());
    // The expected text is whatever the repository reports when it is asked directly to cancel the
    // already-cancelled entry.
    const QString expected = testsupport::failureOf(
        StockRepository().cancelEntry(entryId, QStringLiteral("Duplicada")));
    QVERIFY(!expected.isEmpty());
    QCOMPARE(testsupport::shownMessage(navigator.window()), expected);
    QTest::qWait(200);
    // A refused reversal must not re-read the tab, so the row still offers its action.
    QVERIFY(loads.isEmpty());
    QVERIFY(!rowOf(page->list(StockPage::Entries), entryId)->actions.isEmpty());
}

void StockPageTest::renderPictures()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    {
        Navigator navigator;
        StockPage *page = showPage(navigator, owner.provider());
        QVERIFY(page);
        QSignalSpy loads(page, &StockPage::loaded);
        QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_entries")));
        page->tabBar()->setCurrentIndex(StockPage::Exits);
        QVERIFY(waitForLoad(loads, StockPage::Exits));
        QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_exits")));
        page->tabBar()->setCurrentIndex(StockPage::Adjustments);
        QVERIFY(waitForLoad(loads, StockPage::Adjustments));
        QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_adjustments")));
        // Opens the reason dialog directly, without clicking the row. done() then closes the
        // dialog before the navigator goes out of scope.
        page->cancelEntry(m_activeEntry);
        JustificationDialog *dialog = openDialog(&navigator);
        QVERIFY(dialog);
        QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_cancel_entry_dialog")));
        dialog->done();
    }

    ShellAccess access;
    // The shell is given administrator access and the owner's session, so the stock destination is
    // available.
    access.administrator = true;
    access.session = &owner.provider();
    for (const int width : {480, 1100}) {
        Navigator navigator;
        auto *shell = new MainShell(access);
        navigator.setFirstPage(shell);
        navigator.resize(width, 760);
        navigator.show();
        // The position of the "Estoque" destination in the shell's list; that position is what
        // selectDestination takes.
        const int index
            = int(std::find_if(shell->destinations().cbegin(), shell->destinations().cend(),
                               [](const ShellDestination &destination) {
                                   return destination.label == QLatin1String("Estoque");
                               })
                  - shell->destinations().cbegin());
        shell->selectDestination(index);
        // The shell's current page may hold the stock page as a child or be the stock page itself,
        // so both are tried.
        auto *page = shell->currentPage()->findChild<StockPage *>();
        if (!page)
            page = qobject_cast<StockPage *>(shell->currentPage());
        QVERIFY(page);
        QSignalSpy loads(page, &StockPage::loaded);
        QVERIFY(waitForLoad(loads, StockPage::Entries));
        // 480 gives the narrow pictures and 1100 the wide ones.
        const QString suffix = width < 800 ? QStringLiteral("narrow") : QStringLiteral("wide");
        QVERIFY(
            testsupport::saveRender(&navigator, QStringLiteral("stock_shell_entries_") + suffix));
        page->tabBar()->setCurrentIndex(StockPage::Exits);
        QVERIFY(waitForLoad(loads, StockPage::Exits));
        QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("stock_shell_exits_") + suffix));
    }
}

VENDIMO_UI_TEST_MAIN(StockPageTest)
#include "stock_page_test.moc"
