/*
 * Tests the financial page's movements tab against a live test backend, from what sales and stock
 * entries booked to the totals, period chips, paging, detail pages and permissions. initTestCase
 * creates an owner account, one product, three sales (cash, pending, later cancelled) and a stock
 * entry, plus two more members of the same organization with narrower permissions. Each case signs
 * in, uses showTab to put a FinancialPage in a Navigator and wait for the tab's first loaded
 * signal, then acts through chips, list activations or forms and uses reloadsAfter to wait for
 * each reload. The cases share backend rows and Qt Test runs slots in declaration order, so later
 * expectations depend on earlier ones: the period case moves the cash sale and puts it back, the
 * manual case adds two movements, and the payment case settles the shared pending sale. The scalar
 * and movementOf helpers read the database directly to cross-check what the UI shows.
 */
#include "features/financial/data/financial_repository.h"
#include "features/financial/financial_page.h"
#include "features/financial/movement_detail_page.h"
#include "features/financial/movement_form_page.h"
#include "features/financial/movements_tab.h"
#include "features/products/data/products_repository.h"
#include "features/sales/data/sales_repository.h"
#include "features/shell/main_shell.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/effective_instant_row.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_dialog.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/page_bar.h"
#include "shared/widgets/searchable_dropdown_field.h"
#include "shared/widgets/segmented_button.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/widget_lookup.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>

#include <tuple>

using testsupport::runTask;
using testsupport::SignedInSession;
using testsupport::text;

namespace {

// Shared by every account the cases create, so any of them can sign in with it.
const QString password = QStringLiteral("senha-certa-1");
// Passed as the coffee product's unitId in initTestCase.
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// Chips of the movements tab's first row and of its period row.
enum { AllChip = 0, InChip = 1, OutChip = 2, PendingChip = 3 };
enum { TodayChip = 0, YesterdayChip = 1, WeekChip = 2, FortnightChip = 3, MonthChip = 4 };

// Returns the first column of the first row as text, or an empty string when there is no row, no
// column, or the cell is SQL null; cells are optional strings, so the null check must come before
// the dereference below.
QString scalar(const std::string &statement, const std::vector<std::string> &params)
{
    const auto rows = vendimo::test::sql(statement, params);
    if (rows.empty() || rows.front().empty() || !rows.front().front())
        return {};
    return QString::fromStdString(*rows.front().front());
}

// Creates a one-item sale of `quantity` units paid with `code` and returns its id; each call gets
// a new UUID request id, so no two sales share one.
QString sell(const QString &productId, double quantity, const QString &code,
             std::optional<QDate> dueDate = std::nullopt)
{
    SaleInput input;
    input.paymentMethod = code;
    input.dueDate = dueDate;
    input.items = {SaleItemInput{productId, std::nullopt, quantity, 0}};
    input.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return runTask(SalesRepository().create(input)).id;
}

// The tab of a page shown in `navigator`, once its first load ended; null if it never did.
MovementsTab *showTab(Navigator &navigator, SessionProvider &session)
{
    auto *page = new FinancialPage(session, FinancialPage::Movements, std::nullopt, false);
    navigator.setFirstPage(page);
    navigator.resize(480, 800);
    navigator.show();
    // Null when the session may not view the financial book (see permissionsDecideWhatIsShown), in
    // which case no load is awaited.
    MovementsTab *tab = page->movementsTab();
    if (!tab)
        return nullptr;
    // Waits up to ten seconds for the first load; the spy only sees emissions after this line.
    QSignalSpy loads(tab, &MovementsTab::loaded);
    return loads.wait(10000) ? tab : nullptr;
}

// Runs `action` (a chip click, a page change) and waits for the reload it starts.
bool reloadsAfter(MovementsTab *tab, const std::function<void()> &action)
{
    QSignalSpy loads(tab, &MovementsTab::loaded);
    action();
    // Checking count first covers a reload that already finished inside `action`, which wait()
    // alone would miss and then time out on.
    return loads.count() > 0 || loads.wait(10000);
}

// Descriptions of the currently loaded page, in the tab's order (newest first).
QStringList rowTitles(const MovementsTab *tab)
{
    QStringList titles;
    for (const FinancialMovement &movement : tab->movements())
        titles.append(movement.description);
    return titles;
}

// Looks the id up in the list's model; null when the id is not on the loaded page. The pointer
// refers into the model and holds only until the next reload.
const ListItem *rowOf(const MovementsTab *tab, const QString &id)
{
    const int row = tab->list()->model()->rowOf(id);
    return row < 0 ? nullptr : &tab->list()->model()->item(row);
}

// Id of the movement booked with this origin for this reference (for example a sale id), or empty
// when none exists.
QString movementOf(const QString &origin, const QString &referenceId)
{
    return scalar("select id from public.financial_movements where origin = $1 "
                  "and reference_id = $2",
                  {text(origin), text(referenceId)});
}

} // namespace

// The financial page against the real backend: what sales and stock entries booked, with their
// origin, the totals of each filter (cancelled sales never count), the period chips, paging of
// 30 rows, the detail of a row, and who may see and register what.
class FinancialPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bookedMovementsShowTheirOrigin();
    void totalsFollowTheFilterAndLeaveCancelledSalesOut();
    void periodChipsNarrowToLocalDays();
    void pagesOfThirtyUpToTheLimit();
    void permissionsDecideWhatIsShown();
    void manualMovementsCountInTheirPeriod();
    void pendingSalePaidFromItsRowMovesTheMoneyOnce();
    void renderPictures();

private:
    // Its path is where every account and session of the cases is kept; invalid means the whole
    // test cannot run.
    QTemporaryDir m_dir;
    QString m_ownerEmail;
    QString m_readerEmail;
    QString m_strangerEmail;
    QString m_organizationId;
    // Id of the one product every sale and the stock entry use.
    QString m_coffee;
    QString m_cashSale;
    QString m_pendingSale;
    QString m_cancelledSale;
    QString m_entry;
};

// Booked amounts follow from the sale price of 10 and the unit cost of 4: cash sale 2 × 10 = 20
// in, pending sale 1 × 10 = 10 in due in five days, cancelled sale 3 × 10 = 30 reversed, stock
// entry 5 × 4 = 20 out.
void FinancialPageTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testsupport::useTestBackend();
    m_ownerEmail = testsupport::createAccount(m_dir.path(), QStringLiteral("caixa"), password);
    // The repository calls below run while this owner session is alive.
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    m_organizationId = owner.organizationId();
    QVERIFY(!m_organizationId.isEmpty());
    // The shop's computer keeps the shop's clock: its zone is the organization's.
    vendimo::test::sql("update public.organizations set time_zone = $1 where id = $2",
                       {QTimeZone::systemTimeZoneId().toStdString(), text(m_organizationId)});

    ProductInput coffee;
    coffee.name = QStringLiteral("Café Torrado");
    coffee.unitId = unitId;
    coffee.salePrice = 10;
    m_coffee = runTask(ProductsRepository().create(coffee, 50));

    m_cashSale = sell(m_coffee, 2, QStringLiteral("cash"));
    m_pendingSale = sell(m_coffee, 1, QStringLiteral("pending"), QDate::currentDate().addDays(5));
    m_cancelledSale = sell(m_coffee, 3, QStringLiteral("pix"));
    // Cancelling after the sale leaves its movement in the book, listed but reversed.
    runTask(SalesRepository().cancel(m_cancelledSale, QStringLiteral("Cliente desistiu")));
    StockEntryInput entry;
    entry.productId = m_coffee;
    entry.quantity = 5;
    entry.unitCost = 4;
    entry.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_entry = runTask(StockRepository().createEntry(entry)).id;

    // The reader may only view the financial book, not register anything.
    m_readerEmail
        = testsupport::createAccount(m_dir.path(), QStringLiteral("caixa-leitor"), password,
                                     {.joinOrganizationId = m_organizationId,
                                      .permissions = {QStringLiteral("view_financial")}});
    // This member may register sales but lacks view_financial, so the page must hide the book from
    // them.
    m_strangerEmail
        = testsupport::createAccount(m_dir.path(), QStringLiteral("caixa-vendas"), password,
                                     {.joinOrganizationId = m_organizationId,
                                      .permissions = {QStringLiteral("register_sales")}});
}

void FinancialPageTest::bookedMovementsShowTheirOrigin()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    MovementsTab *tab = showTab(navigator, owner.provider());
    QVERIFY(tab);
    // Three sales plus the stock entry's purchase; the cancelled sale is still listed.
    QCOMPARE(tab->total(), 4);
    QCOMPARE(tab->movements().size(), 4);
    // Newest first: the purchase of the entry was the last one booked.
    QCOMPARE(tab->movements().first().origin, QStringLiteral("stock_entry"));

    const QString cash = movementOf(QStringLiteral("sale"), m_cashSale);
    const QString pending = movementOf(QStringLiteral("sale"), m_pendingSale);
    const QString cancelled = movementOf(QStringLiteral("sale"), m_cancelledSale);
    // Taken from the first row, since the newest movement is the entry's purchase.
    const QString purchase = tab->movements().first().id;
    QVERIFY(!cash.isEmpty() && !pending.isEmpty() && !cancelled.isEmpty());

    const ListItem *cashRow = rowOf(tab, cash);
    const ListItem *pendingRow = rowOf(tab, pending);
    const ListItem *cancelledRow = rowOf(tab, cancelled);
    const ListItem *purchaseRow = rowOf(tab, purchase);
    QVERIFY(cashRow && pendingRow && cancelledRow && purchaseRow);
    // 2 units × 10 = 20, shown as an income in the success tone.
    QCOMPARE(cashRow->trailingText, QStringLiteral("+R$ 20,00"));
    QCOMPARE(cashRow->trailingTone, ListTone::Success);
    QVERIFY(cashRow->subtitle.startsWith(QStringLiteral("Vendas\n")));
    // 5 units × 4 = 20, shown as an expense in the error tone.
    QCOMPARE(purchaseRow->trailingText, QStringLiteral("-R$ 20,00"));
    QCOMPARE(purchaseRow->trailingTone, ListTone::Error);
    QCOMPARE(pendingRow->trailingTone, ListTone::Warning);
    // The second subtitle line carries the due date given to the pending sale in initTestCase.
    QCOMPARE(pendingRow->subtitle.section(QLatin1Char('\n'), 1),
             QStringLiteral("Vence ") + QDate::currentDate().addDays(5).toString("dd/MM/yyyy"));
    QVERIFY(cancelledRow->trailingStruck);
    QVERIFY(cancelledRow->subtitle.endsWith(QStringLiteral(" • ESTORNADA")));

    // A row that is not a pending sale opens its detail, with the origin in words.
    const QList<std::pair<QString, QString>> origins{
        {cash, QStringLiteral("Venda")}, {purchase, QStringLiteral("Entrada de estoque")}};
    for (const auto &[id, origin] : origins) {
        // Emitting activated directly stands in for a click on the row.
        emit tab->list()->activated(id);
        QTRY_VERIFY(qobject_cast<MovementDetailPage *>(navigator.currentPage()));
        auto *detail = qobject_cast<MovementDetailPage *>(navigator.currentPage());
        QCOMPARE(detail->valueOf(QStringLiteral("Origem")), origin);
        QCOMPARE(detail->valueOf(QStringLiteral("Referência")).isEmpty(), false);
        // Finishing the detail must return to the tab before the next id is activated.
        detail->finish();
        QTRY_VERIFY(!qobject_cast<MovementDetailPage *>(navigator.currentPage()));
    }
}

void FinancialPageTest::totalsFollowTheFilterAndLeaveCancelledSalesOut()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    MovementsTab *tab = showTab(navigator, owner.provider());
    QVERIFY(tab);
    // In: the cash sale and the sale still owed; the cancelled sale is listed, never counted.
    QCOMPARE(tab->totals().in, 30.0);
    QCOMPARE(tab->totals().out, 20.0);
    QCOMPARE(tab->totals().balance, 10.0);
    QVERIFY(tab->totalsLabel()->text().contains(QStringLiteral("R$ 30,00")));

    ChipRow *chips = tab->filterChips();
    QVERIFY(reloadsAfter(tab, [chips] { chips->chip(InChip)->click(); }));
    QCOMPARE(tab->filterState().filter.movementType, QStringLiteral("in"));
    // Cash, pending and cancelled sales are all incomes, but the total in still excludes the
    // cancelled 30.
    QCOMPARE(tab->total(), 3);
    QCOMPARE(tab->totals().in, 30.0);
    QCOMPARE(tab->totals().out, 0.0);
    // Filter chips are exclusive: choosing In unchecks All.
    QVERIFY(!chips->chip(AllChip)->isChecked());

    QVERIFY(reloadsAfter(tab, [chips] { chips->chip(PendingChip)->click(); }));
    QVERIFY(!chips->chip(InChip)->isChecked());
    // Only the pending sale, worth 10.
    QCOMPARE(tab->total(), 1);
    QCOMPARE(tab->totals().in, 10.0);

    // The reversed sale only counts where its status is asked for.
    FinancialFilter reversed;
    reversed.status = QStringLiteral("reversed");
    // Asked directly through the repository: the cancelled sale is 3 × 10 = 30.
    QCOMPARE(runTask(FinancialRepository().sumMovements(reversed)).in, 30.0);

    QVERIFY(reloadsAfter(tab, [chips] { chips->chip(AllChip)->click(); }));
    QVERIFY(chips->chip(AllChip)->isChecked());
    QCOMPARE(tab->total(), 4);
    // Back on All, the four rows and the balance of 30 − 20 = 10 return.
    QCOMPARE(tab->totals().balance, 10.0);
}

void FinancialPageTest::periodChipsNarrowToLocalDays()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    // The cash sale moved to 23:30 of the day ten days ago, in the shop's clock.
    const QString cash = movementOf(QStringLiteral("sale"), m_cashSale);
    // A local time; it is converted to UTC before writing so the stored instant is 23:30 on the
    // shop's clock, which initTestCase set to the system zone.
    const QDateTime lateEvening(QDate::currentDate().addDays(-10), QTime(23, 30));
    vendimo::test::sql("update public.financial_movements set movement_at = $2::timestamptz "
                       "where id = $1",
                       {text(cash), text(lateEvening.toUTC().toString(Qt::ISODate))});

    Navigator navigator;
    MovementsTab *tab = showTab(navigator, owner.provider());
    QVERIFY(tab);
    ChipRow *periods = tab->periodChips();
    // The week excludes the moved cash sale, leaving the pending sale, the cancelled sale and the
    // purchase; only the pending 10 counts in.
    QVERIFY(reloadsAfter(tab, [periods] { periods->chip(WeekChip)->click(); }));
    QCOMPARE(tab->filterState().periodKey, QStringLiteral("7d"));
    QVERIFY(periods->chip(WeekChip)->isChecked());
    QCOMPARE(tab->total(), 3);
    QCOMPARE(tab->totals().in, 10.0);

    // "Entradas" keeps the period.
    QVERIFY(reloadsAfter(tab, [tab] { tab->filterChips()->chip(InChip)->click(); }));
    QVERIFY(periods->chip(WeekChip)->isChecked());
    // In keeps the week: the pending and cancelled sales remain, the purchase drops out.
    QCOMPARE(tab->total(), 2);

    QVERIFY(reloadsAfter(tab, [periods] { periods->chip(FortnightChip)->click(); }));
    QVERIFY(!periods->chip(WeekChip)->isChecked());
    // The fortnight reaches ten days back, so the cash sale returns while In stays on; 20 + 10 =
    // 30.
    QCOMPARE(tab->total(), 3);
    QCOMPARE(tab->totals().in, 30.0);

    // Exactly the eleven days from ten days ago: its last half hour is inside.
    QVERIFY(reloadsAfter(tab, [tab] {
        // A custom period of that single day, still under the In filter, holds only the moved cash
        // sale.
        tab->applyFilter([](movement_periods::MovementFilterState &state) {
            const QDate day = QDate::currentDate().addDays(-10);
            state.setCustom(day, day, QTimeZone::systemTimeZone());
        });
    }));
    QCOMPARE(tab->filterState().periodKey, QStringLiteral("custom"));
    QCOMPARE(rowTitles(tab), QStringList{QStringLiteral("Venda")});

    // Put back for the other cases.
    vendimo::test::sql("update public.financial_movements set movement_at = now() where id = $1",
                       {text(cash)});
}

void FinancialPageTest::pagesOfThirtyUpToTheLimit()
{
    // An organization of its own, with 301 movements written as the operator.
    const QString email
        = testsupport::createAccount(m_dir.path(), QStringLiteral("caixa-cheio"), password);
    SignedInSession owner(m_dir.path(), email, email, password);
    const QString organization = owner.organizationId();
    // 31 expenses of 0.1, each a minute older than the last, so 'Despesa 1' is newest and 'Despesa
    // 31' is oldest.
    vendimo::test::sql("insert into public.financial_movements (organization_id, movement_type, "
                       "amount, description, movement_at) "
                       "select $1, 'out', 0.1, 'Despesa ' || n, now() - n * interval '1 minute' "
                       "from generate_series(1, 31) as n",
                       {text(organization)});

    Navigator navigator;
    MovementsTab *tab = showTab(navigator, owner.provider());
    QVERIFY(tab);
    PageBar *bar = tab->pageBar();
    QVERIFY(bar->isVisible());
    // 31 rows at 30 per page give two pages.
    QCOMPARE(bar->pageText(), QStringLiteral("1 de 2 páginas"));
    QVERIFY(!bar->isCapped());
    QCOMPARE(tab->movements().size(), 30);
    // Thirty-one dimes are exactly R$ 3,10.
    QCOMPARE(tab->totals().out, 3.1);
    QVERIFY(reloadsAfter(tab, [bar] { emit bar->nextRequested(); }));
    // page() counts from zero, so 1 is the second page, holding only the oldest expense.
    QCOMPARE(tab->page(), 1);
    QCOMPARE(rowTitles(tab), QStringList{QStringLiteral("Despesa 31")});
    QCOMPARE(bar->pageText(), QStringLiteral("2 de 2 páginas"));

    // 270 incomes dated a day back, so they sort after all the expenses; 31 + 270 = 301 rows.
    vendimo::test::sql("insert into public.financial_movements (organization_id, movement_type, "
                       "amount, description, movement_at) "
                       "select $1, 'in', 1, 'Receita ' || n, now() - interval '1 day' "
                       "- n * interval '1 minute' from generate_series(1, 270) as n",
                       {text(organization)});
    QVERIFY(reloadsAfter(tab, [tab] { tab->refreshButton()->click(); }));
    QCOMPARE(tab->total(), 301);
    QVERIFY(bar->isCapped());
    // 301 rows would need 11 pages of 30, but the bar stops at 10 and reports itself capped; the
    // refresh kept the second page.
    QCOMPARE(bar->pageText(), QStringLiteral("2 de 10 páginas"));

    // A filter goes back to the first page; nothing matching hides the bar.
    QVERIFY(reloadsAfter(tab, [tab] { tab->filterChips()->chip(PendingChip)->click(); }));
    // A filter change resets to the first page; this organization has no pending sale, so nothing
    // matches.
    QCOMPARE(tab->page(), 0);
    QCOMPARE(tab->total(), 0);
    QVERIFY(!bar->isVisible());
    QCOMPARE(tab->list()->emptyMessage(), QStringLiteral("Nenhuma movimentação."));
}

void FinancialPageTest::permissionsDecideWhatIsShown()
{
    {
        SignedInSession stranger(m_dir.path(), m_strangerEmail, m_strangerEmail, password);
        // Without view_financial the page builds neither the tab nor the tab selector, only a
        // notice label.
        FinancialPage page(stranger.provider(), FinancialPage::Movements, std::nullopt, false);
        QVERIFY(!page.movementsTab() && !page.tabSelector());
        const QList<QLabel *> labels = page.findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *label) {
            return label->text() == QStringLiteral("Sem permissão para ver o financeiro.");
        }));
    }

    SignedInSession reader(m_dir.path(), m_readerEmail, m_readerEmail, password);
    // Tab 3 is the employees, which a reader without salaries does not have.
    FinancialPage page(reader.provider(), FinancialPage::Employees, std::nullopt, false);
    QCOMPARE(page.tabSelector()->count(), 3);
    QCOMPARE(page.currentTab(), FinancialPage::Movements);
    QVERIFY(!page.salariesButton() && !page.salariesShown());

    Navigator navigator;
    MovementsTab *tab = showTab(navigator, reader.provider());
    QVERIFY(tab);
    // The reader may not register, so there is no new button and no action on an empty list.
    QVERIFY(!tab->newButton());
    QVERIFY(!tab->list()->emptyAction() || tab->list()->emptyAction()->text().isEmpty());
    // Without the permission to register, a pending sale opens its detail instead.
    const QString pending = movementOf(QStringLiteral("sale"), m_pendingSale);
    // For a user who may register, the same activation opens the payment dialog instead (see
    // pendingSalePaidFromItsRowMovesTheMoneyOnce).
    emit tab->list()->activated(pending);
    QTRY_VERIFY(qobject_cast<MovementDetailPage *>(navigator.currentPage()));
    QCOMPARE(qobject_cast<MovementDetailPage *>(navigator.currentPage())
                 ->valueOf(QStringLiteral("Status")),
             QStringLiteral("Pendente"));
}

void FinancialPageTest::manualMovementsCountInTheirPeriod()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    // Inserted directly so the form's supplier dropdown has a known id to choose.
    const QString supplier = scalar("insert into public.suppliers (organization_id, name) "
                                    "values ($1, 'Companhia de Luz') returning id",
                                    {text(m_organizationId)});
    Navigator navigator;
    MovementsTab *tab = showTab(navigator, owner.provider());
    QVERIFY(tab);
    // Baselines, since earlier cases already shaped the book.
    const qint64 before = tab->total();
    const MovementTotals totals = tab->totals();
    QVERIFY(tab->newButton() && tab->newButton()->isVisible());

    // An income now, typed with a comma.
    tab->openForm();
    QTRY_VERIFY(qobject_cast<MovementFormPage *>(navigator.currentPage()));
    auto *form = qobject_cast<MovementFormPage *>(navigator.currentPage());
    QTRY_VERIFY(!form->isLoading());
    QVERIFY(form->customerField()->isVisible() && !form->supplierField()->isVisible());
    // With an empty description and a zero amount, saving must fail with both field errors and
    // stay on the form.
    form->amountField()->setText(QStringLiteral("0"));
    form->saveButton()->click();
    QCOMPARE(form->descriptionField()->errorText(), QStringLiteral("Informe a descrição"));
    QCOMPARE(form->amountField()->errorText(), QStringLiteral("Valor inválido"));
    // Surrounding spaces are trimmed; the database check below looks for 'Conserto avulso'
    // exactly.
    form->descriptionField()->setText(QStringLiteral("  Conserto avulso "));
    // Comma decimal: 50,5 is stored as 50.5.
    form->amountField()->setText(QStringLiteral("50,5"));
    {
        QSignalSpy loads(tab, &MovementsTab::loaded);
        form->saveButton()->click();
        // Saving closes the form and reloads the tab, which the spy waits for.
        QVERIFY(loads.wait(10000));
    }
    QVERIFY(!qobject_cast<MovementFormPage *>(navigator.currentPage()));

    // An expense ten days ago, to a supplier chosen before the type went back and forth.
    tab->openForm();
    QTRY_VERIFY(qobject_cast<MovementFormPage *>(navigator.currentPage()));
    form = qobject_cast<MovementFormPage *>(navigator.currentPage());
    QTRY_VERIFY(!form->isLoading());
    // Index 1 is the expense type, which swaps the customer field for the supplier field.
    form->typeSelector()->setCurrentIndex(1);
    QVERIFY(form->supplierField()->isVisible());
    form->supplierField()->setCurrentIndex(form->supplierField()->findData(supplier));
    form->typeSelector()->setCurrentIndex(0);
    // Switching to income drops the supplier from the input, and switching back to expense
    // restores the choice.
    QVERIFY(!form->input().supplierId);
    form->typeSelector()->setCurrentIndex(1);
    QCOMPARE(form->input().supplierId, supplier);
    form->descriptionField()->setText(QStringLiteral("Conta de luz"));
    // A dot decimal is accepted as well: 20.25.
    form->amountField()->setText(QStringLiteral("20.25"));
    const QDateTime tenDaysAgo(QDate::currentDate().addDays(-10), QTime(9, 15));
    // Dated ten days back, so only the fortnight period holds this expense.
    form->dateRow()->setInstant(tenDaysAgo);
    {
        QSignalSpy loads(tab, &MovementsTab::loaded);
        form->saveButton()->click();
        QVERIFY(loads.wait(10000));
    }

    // The new tab opened with default filters, so both new movements count.
    QCOMPARE(tab->total(), before + 2);
    QCOMPARE(tab->totals().in, totals.in + 50.5);
    QCOMPARE(tab->totals().out, totals.out + 20.25);
    const QString expense = scalar("select id from public.financial_movements "
                                   "where description = 'Conta de luz' and organization_id = $1",
                                   {text(m_organizationId)});
    QCOMPARE(
        scalar("select supplier_id from public.financial_movements where id = $1", {text(expense)}),
        supplier);
    // A movement made in the form is booked as manual and posted.
    QCOMPARE(scalar("select origin || ' ' || status from public.financial_movements "
                    "where description = 'Conserto avulso'",
                    {}),
             QStringLiteral("manual posted"));

    // Each preset counts what moved in its days: the expense only from fifteen days on. In:
    // both sales and the income of today; out: today's purchase of the entry.
    const QList<std::tuple<int, double, double>> presets{
        {TodayChip, 80.5, 20.0}, {WeekChip, 80.5, 20.0}, {FortnightChip, 80.5, 40.25}};
    for (const auto &[chip, in, out] : presets) {
        ChipRow *periods = tab->periodChips();
        const int index = chip;
        // The index is copied so the lambda captures a plain int.
        QVERIFY(reloadsAfter(tab, [periods, index] { periods->chip(index)->click(); }));
        QCOMPARE(tab->totals().in, in);
        QCOMPARE(tab->totals().out, out);
        const bool hasExpense = std::any_of(
            tab->movements().cbegin(), tab->movements().cend(),
            [&expense](const FinancialMovement &movement) { return movement.id == expense; });
        QCOMPARE(hasExpense, chip == FortnightChip);
    }
}

void FinancialPageTest::pendingSalePaidFromItsRowMovesTheMoneyOnce()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    MovementsTab *tab = showTab(navigator, owner.provider());
    QVERIFY(tab);
    const MovementTotals before = tab->totals();
    const qint64 count = tab->total();
    const QString pending = movementOf(QStringLiteral("sale"), m_pendingSale);

    emit tab->list()->activated(pending);
    MaterialDialog *dialog = nullptr;
    // The assignment sits inside QTRY_VERIFY so each retry looks up the topmost modal again until
    // the dialog appears.
    QTRY_VERIFY((dialog = qobject_cast<MaterialDialog *>(ModalOverlay::topmost(&navigator))));
    QCOMPARE(dialog->title(), QStringLiteral("Receber pagamento"));
    QStringList offered;
    ListRow *pix = nullptr;
    for (ListRow *row : dialog->findChildren<ListRow *>()) {
        offered.append(row->title());
        // The pix row is found by its object name, not by its title.
        if (row->objectName() == QLatin1String("pix"))
            pix = row;
    }
    QVERIFY(pix);
    // Pending must not be offered as a way to pay a pending sale.
    QVERIFY(!offered.contains(QStringLiteral("Pendente")));
    QVERIFY(offered.contains(QStringLiteral("Dinheiro")));
    {
        QSignalSpy loads(tab, &MovementsTab::loaded);
        emit pix->clicked();
        QVERIFY(loads.wait(10000));
    }

    // The same movement, now posted with the way the customer paid: no second income.
    QCOMPARE(tab->total(), count);
    QCOMPARE(tab->totals().in, before.in);
    // The sale keeps a single movement; paying updates it rather than adding one.
    QCOMPARE(scalar("select count(*) from public.financial_movements where reference_id = $1",
                    {text(m_pendingSale)}),
             QStringLiteral("1"));
    QCOMPARE(scalar("select status || ' ' || payment_method from public.financial_movements "
                    "where id = $1",
                    {text(pending)}),
             QStringLiteral("posted pix"));
    // The sale itself takes the chosen payment method too.
    QCOMPARE(scalar("select payment_method from public.sales where id = $1", {text(m_pendingSale)}),
             QStringLiteral("pix"));

    // Settled, the row opens its detail with the payment in words.
    emit tab->list()->activated(pending);
    QTRY_VERIFY(qobject_cast<MovementDetailPage *>(navigator.currentPage()));
    auto *detail = qobject_cast<MovementDetailPage *>(navigator.currentPage());
    QCOMPARE(detail->valueOf(QStringLiteral("Pagamento")), QStringLiteral("PIX"));
    QCOMPARE(detail->valueOf(QStringLiteral("Status")), QStringLiteral("Postada"));
}

void FinancialPageTest::renderPictures()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    // The 800 threshold names the narrow and wide pictures.
    for (const int width : {480, 1100}) {
        Navigator navigator;
        MovementsTab *tab = showTab(navigator, owner.provider());
        QVERIFY(tab);
        navigator.resize(width, 800);
        const QString suffix = width < 800 ? QStringLiteral("narrow") : QStringLiteral("wide");
        QVERIFY(
            testsupport::saveRender(&navigator, QStringLiteral("financial_movements_") + suffix));
    }

    Navigator navigator;
    MovementsTab *tab = showTab(navigator, owner.provider());
    QVERIFY(tab);
    // A sale of its own still owed, whatever the other cases settled.
    const QString owed = sell(m_coffee, 1, QStringLiteral("pending"), QDate::currentDate());
    // The tab loaded before this sale existed; refreshing brings its row in.
    QVERIFY(reloadsAfter(tab, [tab] { tab->refreshButton()->click(); }));
    emit tab->list()->activated(movementOf(QStringLiteral("sale"), owed));
    MaterialDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = qobject_cast<MaterialDialog *>(ModalOverlay::topmost(&navigator))));
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("financial_receive_payment")));
    // The dialog is closed so the next activation reaches the navigator.
    dialog->done();

    const QString cash = movementOf(QStringLiteral("sale"), m_cashSale);
    emit tab->list()->activated(cash);
    QTRY_VERIFY(qobject_cast<MovementDetailPage *>(navigator.currentPage()));
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("financial_movement_detail")));
    // Finishing through the base Page returns to the tab before the form is opened.
    qobject_cast<Page *>(navigator.currentPage())->finish();
    QTRY_VERIFY(!qobject_cast<MovementDetailPage *>(navigator.currentPage()));

    tab->openForm();
    QTRY_VERIFY(qobject_cast<MovementFormPage *>(navigator.currentPage()));
    auto *form = qobject_cast<MovementFormPage *>(navigator.currentPage());
    QTRY_VERIFY(!form->isLoading());
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("financial_movement_form_in")));
    // Index 1 switches the form to an expense for the second picture.
    form->typeSelector()->setCurrentIndex(1);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("financial_movement_form_out")));

    // The shell's "Financeiro" destination opens the book, under the shell's title.
    ShellAccess access;
    access.administrator = true;
    // `owner` is declared before `shellWindow`, so it is destroyed after the shell that holds this
    // pointer.
    access.session = &owner.provider();
    Navigator shellWindow;
    auto *shell = new MainShell(access);
    shellWindow.setFirstPage(shell);
    shellWindow.resize(1100, 760);
    shellWindow.show();
    const QList<ShellDestination> destinations = shell->destinations();
    const auto destination = std::find_if(
        destinations.cbegin(), destinations.cend(),
        [](const ShellDestination &item) { return item.label == QLatin1String("Financeiro"); });
    QVERIFY(destination != destinations.cend());
    // The destination's position in the list is its index.
    shell->selectDestination(int(destination - destinations.cbegin()));
    auto *book = shell->currentPage()->findChild<FinancialPage *>();
    QVERIFY(book && book->movementsTab());
    // The spy is set up after the destination is shown and waits for the tab's first load before
    // rendering.
    QSignalSpy loads(book->movementsTab(), &MovementsTab::loaded);
    QVERIFY(loads.wait(10000));
    QVERIFY(testsupport::saveRender(&shellWindow, QStringLiteral("financial_shell_wide")));
}

// The test class is declared in this source file, so its moc output is included at the end.
VENDIMO_UI_TEST_MAIN(FinancialPageTest)
#include "financial_page_test.moc"
