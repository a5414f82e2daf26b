/*
 * Exercises the payables and receivables tabs, their forms, and the closings, categories and
 * financial pages against the test backend. initTestCase creates an owner, one product, and a
 * reader who joins with only view_financial. Each case signs in again and seeds its own data,
 * mostly purchases bought on terms through the stock repository, which book the payables. Actions
 * go through the same sheets, dialogs and menus a person uses, found by topmostOf and chooseRow,
 * and each step waits for the tab's or page's loaded signal. Tab totals are compared with an exact
 * decimal sum of the shown lines.
 */
#include "features/financial/categories_page.h"
#include "features/financial/category_form_page.h"
#include "features/financial/closings_page.h"
#include "features/financial/data/financial_repository.h"
#include "features/financial/financial_page.h"
#include "features/financial/payable_form_page.h"
#include "features/financial/payables_tab.h"
#include "features/financial/receivable_form_page.h"
#include "features/financial/receivables_tab.h"
#include "features/products/data/products_repository.h"
#include "features/stock/data/stock_repository.h"
#include "shared/navigation/navigator.h"
#include "shared/navigation/page.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/exact_money.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/justification_dialog.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_dialog.h"
#include "shared/widgets/menu_item.h"
#include "shared/widgets/modal_overlay.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/popup_menu.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/failure_of.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/widget_lookup.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QVBoxLayout>

#include <algorithm>

using testsupport::runTask;
using testsupport::SignedInSession;
using testsupport::text;

namespace {

const QString password = QStringLiteral("senha-certa-1");
// The unit every product here is created with.
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// Creates a product that sells for 10 and returns its id, for use as a stock entry's productId.
QString createProduct(const QString &name)
{
    ProductInput input;
    input.name = name;
    input.unitId = unitId;
    input.salePrice = 10;
    return runTask(ProductsRepository().create(input, 0));
}

// A purchase of `quantity` at R$ 10 booked as payables due `days` after today: one payable
// per offset, a series when there are several.
void buyOnTerms(const QString &productId, double quantity, const QList<int> &days)
{
    StockEntryInput input;
    input.productId = productId;
    input.quantity = quantity;
    input.unitCost = 10;
    // Each value in days yields one payable due that many days from today. {0} gives a single
    // payable due today, while {0, 30, 60, 90} gives a series of four. A 3-unit purchase at 10 is
    // found later as the 30.0 payable.
    runTask(StockRepository().createEntry(input, PayableTerms{QDate::currentDate(), days}));
}

// The open installments of a series, earliest due first.
QList<AccountPayable> seriesOf(const QString &referenceId)
{
    // A default filter, then drops rows from other references and canceled rows, leaving the
    // series' live installments.
    FinancialFilter filter;
    QList<AccountPayable> rows = runTask(FinancialRepository().listPayable(filter, 0));
    rows.removeIf([&referenceId](const AccountPayable &row) {
        return row.referenceId != referenceId || row.status == QLatin1String("canceled");
    });
    return rows;
}

// A bare page holding one tab, so the tab finds the navigator its forms are pushed on.
template <typename Tab> Tab *showTab(Navigator &navigator, SessionProvider &session)
{
    auto *host = new Page;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    // The tab is parented to the host, so tab->parentWidget() is the page the navigator returns to
    // when a form closes.
    auto *tab = new Tab(session, host);
    // The spy is created before the navigator shows the host, so the tab's first load is caught.
    // The function returns null after 10 seconds without it.
    QSignalSpy loads(tab, &AccountsTab::loaded);
    layout->addWidget(tab);
    navigator.setFirstPage(host);
    navigator.resize(480, 760);
    navigator.show();
    return loads.wait(10000) ? tab : nullptr;
}

// The spy exists before action runs, so a reload the action starts is caught. Returns false if no
// load arrives within 10 seconds.
bool reloadAfter(AccountsTab *tab, const std::function<void()> &action)
{
    QSignalSpy loads(tab, &AccountsTab::loaded);
    action();
    return loads.wait(10000);
}

// The sum of the shown rows, added exactly as the backend adds numerics.
double exactSumOf(const QList<account_rows::AccountLine> &lines)
{
    // Adding in ExactDecimal rather than in doubles avoids binary rounding drift, so the QCOMPARE
    // against total() can be exact instead of fuzzy.
    ExactDecimal sum = ExactDecimal::fromInteger(0);
    for (const account_rows::AccountLine &line : lines)
        sum = sum + *ExactDecimal::fromDouble(line.amount);
    return sum.toDouble();
}

template <typename Overlay> Overlay *topmostOf(QWidget *window)
{
    // Polls for up to 3 seconds for an overlay of this type on top of window; returns null if none
    // appears.
    Overlay *overlay = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            overlay = qobject_cast<Overlay *>(ModalOverlay::topmost(window));
            return overlay != nullptr;
        },
        3000);
    return shown ? overlay : nullptr;
}

// Clicks the row named `name` of whatever sheet or dialog is on top.
bool chooseRow(QWidget *window, const QString &name)
{
    // Rows are looked up by objectName: an action label such as "Marcar como paga", or a scope key
    // such as "future" or "single".
    ModalOverlay *overlay = topmostOf<ModalOverlay>(window);
    if (!overlay)
        return false;
    // Gives the overlay a moment after it appears before its row is looked up and clicked.
    QTest::qWait(350);
    auto *row = overlay->findChild<ListRow *>(name);
    if (!row)
        return false;
    QTest::mouseClick(row, Qt::LeftButton);
    return true;
}

template <typename Form> Form *currentForm(Navigator &navigator)
{
    // Waits up to 10 seconds for the current page to be a Form that has finished loading; returns
    // null otherwise.
    Form *form = nullptr;
    const bool ready = QTest::qWaitFor(
        [&] {
            form = qobject_cast<Form *>(navigator.currentPage());
            return form && !form->isLoading();
        },
        10000);
    return ready ? form : nullptr;
}

// Returns an empty string when the id is not among the shown lines; tests use this to see that a
// row left the filtered list.
QString lineStatus(const AccountsTab *tab, const QString &id)
{
    for (const account_rows::AccountLine &line : tab->lines()) {
        if (line.id == id)
            return line.status;
    }
    return {};
}

} // namespace

// The payables and receivables tabs, their forms, and the closings and categories pages against
// the real backend: settling and undoing a purchase's payable, editing a series, closing and
// reversing a month, and what categories allow; then the pictures of each.
class AccountsPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void payingAPurchasePayableBooksItsMovement();
    void seriesEditReachesOnlyTheLaterInstallments();
    void shrinkingPastAPaidInstallmentIsRefused();
    void receivableIsCreatedAndReceived();
    void monthIsClosedAndReversedWithAJustification();
    void categoriesFollowTheirRules();
    void readerSeesRowsAndTotalButNoActions();
    void financialPageHostsTheTabsAndPages();
    void renderPictures();

private:
    QTemporaryDir m_dir;
    QString m_ownerEmail;
    QString m_readerEmail;
    QString m_organizationId;
    QString m_coffee;
};

void AccountsPagesTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testsupport::useTestBackend();
    m_ownerEmail = testsupport::createAccount(m_dir.path(), QStringLiteral("contas"), password);
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    m_organizationId = owner.organizationId();
    QVERIFY(!m_organizationId.isEmpty());
    m_coffee = createProduct(QStringLiteral("Café Torrado"));
    // The reader joins the owner's organization with only view_financial, for the read-only case.
    m_readerEmail
        = testsupport::createAccount(m_dir.path(), QStringLiteral("contas-leitor"), password,
                                     {.joinOrganizationId = m_organizationId,
                                      .permissions = {QStringLiteral("view_financial")}});
}

void AccountsPagesTest::payingAPurchasePayableBooksItsMovement()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    // One payable of 30 (3 × 10) due today.
    buyOnTerms(m_coffee, 3, {0});
    Navigator navigator;
    PayablesTab *tab = showTab<PayablesTab>(navigator, owner.provider());
    QVERIFY(tab);
    // Switching the filter reloads the tab, and the Pendentes chip follows it.
    QVERIFY(reloadAfter(tab, [tab] { tab->setStatus(QStringLiteral("pending")); }));
    QCOMPARE(tab->statusChips()->chip(AccountsTab::PendingChip)->isChecked(), true);
    const auto purchase
        = std::find_if(tab->payables().cbegin(), tab->payables().cend(),
                       [](const AccountPayable &row) { return qFuzzyCompare(row.amount, 30.0); });
    QVERIFY(purchase != tab->payables().cend());
    const QString accountId = purchase->id;
    const double before = tab->total();
    // The tab's total must match an exact sum of the shown lines before any change.
    QCOMPARE(before, exactSumOf(tab->lines()));

    // Through the sheet, as a person pays it.
    {
        QSignalSpy loads(tab, &AccountsTab::loaded);
        tab->showActions(accountId);
        QVERIFY(chooseRow(navigator.window(), QStringLiteral("Marcar como paga")));
        QVERIFY(loads.wait(10000));
    }
    // Paying removes exactly 30 from the pending total, and the row leaves the pending filter.
    QCOMPARE(tab->total(), before - 30);
    QCOMPARE(tab->total(), exactSumOf(tab->lines()));
    QVERIFY(lineStatus(tab, accountId).isEmpty());

    const QList<FinancialMovement> movements
        = runTask(FinancialRepository().listMovements(FinancialFilter{}, 0));
    const auto payment = std::find_if(
        movements.cbegin(), movements.cend(),
        [&accountId](const FinancialMovement &row) { return row.referenceId == accountId; });
    QVERIFY(payment != movements.cend());
    // The payment booked a posted movement of 30 whose reference is the payable's id.
    QCOMPARE(payment->origin, QStringLiteral("payable_payment"));
    QCOMPARE(payment->amount, 30.0);
    QCOMPARE(payment->status, QStringLiteral("posted"));

    // Undo from the "Pagas" chip brings it back to pending.
    QVERIFY(reloadAfter(tab, [tab] { tab->setStatus(QStringLiteral("paid")); }));
    QCOMPARE(lineStatus(tab, accountId), QStringLiteral("paid"));
    {
        QSignalSpy loads(tab, &AccountsTab::loaded);
        tab->showActions(accountId);
        QVERIFY(chooseRow(navigator.window(), QStringLiteral("Desfazer pagamento")));
        QVERIFY(loads.wait(10000));
    }
    // std::nullopt clears the status filter, so the row shows whatever its status.
    QVERIFY(reloadAfter(tab, [tab] { tab->setStatus(std::nullopt); }));
    QCOMPARE(lineStatus(tab, accountId), QStringLiteral("pending"));
    QCOMPARE(tab->total(), exactSumOf(tab->lines()));
}

void AccountsPagesTest::seriesEditReachesOnlyTheLaterInstallments()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    const QString product = createProduct(QStringLiteral("Filtro de Papel"));
    // Four units bought in four installments, due today and at 30, 60 and 90 days.
    buyOnTerms(product, 4, {0, 30, 60, 90});
    Navigator navigator;
    PayablesTab *tab = showTab<PayablesTab>(navigator, owner.provider());
    QVERIFY(tab);
    const auto first = std::find_if(tab->payables().cbegin(), tab->payables().cend(),
                                    [](const AccountPayable &row) { return row.referenceId; });
    QVERIFY(first != tab->payables().cend());
    const QString series = *first->referenceId;
    const QList<AccountPayable> installments = seriesOf(series);
    QCOMPARE(installments.size(), 4);

    // Opens the second installment, so a Future edit must leave the first one alone.
    tab->openForm(installments.at(1).id);
    auto *form = currentForm<PayableFormPage>(navigator);
    QVERIFY(form);
    QVERIFY(form->isSeries());
    QVERIFY(form->installmentsField()->isVisible());
    // The installments field shows the series length, 4.
    QCOMPARE(form->installmentsField()->text(), QStringLiteral("4"));
    form->descriptionField()->setText(QStringLiteral("Filtros (renegociado)"));
    {
        QSignalSpy loads(tab, &AccountsTab::loaded);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        // Saving a series first asks for a scope; "future" applies the edit to this installment
        // and the later ones.
        QVERIFY(chooseRow(navigator.window(), QStringLiteral("future")));
        QVERIFY(loads.wait(10000));
    }
    // After saving, the form is popped and the tab's host page is current again.
    QCOMPARE(navigator.currentPage(), tab->parentWidget());
    const QList<AccountPayable> after = seriesOf(series);
    QCOMPARE(after.size(), 4);
    // The first installment keeps its old description, while indices 1 to 3 carry the new one.
    QCOMPARE(after.at(0).description, installments.at(0).description);
    for (int i = 1; i < 4; ++i)
        QCOMPARE(after.at(i).description, QStringLiteral("Filtros (renegociado)"));
}

void AccountsPagesTest::shrinkingPastAPaidInstallmentIsRefused()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    const QString product = createProduct(QStringLiteral("Copo Descartável"));
    buyOnTerms(product, 3, {0, 30, 60});
    FinancialRepository repository;
    QList<AccountPayable> rows = runTask(repository.listPayable(FinancialFilter{}, 0));
    const auto found = std::find_if(rows.cbegin(), rows.cend(), [](const AccountPayable &row) {
        return row.description.contains(QStringLiteral("Copo")) && row.referenceId;
    });
    QVERIFY(found != rows.cend());
    const QList<AccountPayable> installments = seriesOf(*found->referenceId);
    QCOMPARE(installments.size(), 3);
    // The last installment is marked paid directly through the repository, before the form opens.
    runTask(repository.setPayableStatus(installments.at(2).id, QStringLiteral("paid")));

    Navigator navigator;
    PayablesTab *tab = showTab<PayablesTab>(navigator, owner.provider());
    QVERIFY(tab);
    tab->openForm(installments.at(0).id);
    auto *form = currentForm<PayableFormPage>(navigator);
    QVERIFY(form);
    QCOMPARE(form->installmentsField()->text(), QStringLiteral("3"));

    // A count that is not a whole number never reaches the backend.
    form->installmentsField()->setText(QStringLiteral("2,5"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(form->installmentsField()->errorText(), QStringLiteral("Valor inválido"));
    // No scope dialog opened, so nothing was sent.
    QVERIFY(!qobject_cast<MaterialDialog *>(ModalOverlay::topmost(navigator.window())));

    // Two installments would drop the paid third one, so the backend refuses. The form stays open
    // with the error, and the series still has 3 live rows.
    form->installmentsField()->setText(QStringLiteral("2"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(chooseRow(navigator.window(), QStringLiteral("future")));
    QTRY_COMPARE_WITH_TIMEOUT(form->errorLine()->message(),
                              QStringLiteral("Não foi possível reduzir as parcelas: há contas "
                                             "já pagas na série."),
                              10000);
    QCOMPARE(navigator.currentPage(), form);
    QCOMPARE(seriesOf(*found->referenceId).size(), 3);
}

void AccountsPagesTest::receivableIsCreatedAndReceived()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    ReceivablesTab *tab = showTab<ReceivablesTab>(navigator, owner.provider());
    QVERIFY(tab);
    QVERIFY(tab->newButton());
    QTest::mouseClick(tab->newButton(), Qt::LeftButton);
    auto *form = currentForm<ReceivableFormPage>(navigator);
    QVERIFY(form);
    // Receivables have no installments field at all, so the getter returns null.
    QVERIFY(!form->installmentsField());
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Criar conta a receber"));

    // Everything wrong at once, every message under its field.
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QCOMPARE(form->descriptionField()->errorText(), QStringLiteral("Informe a descrição"));
    QCOMPARE(form->amountField()->field()->errorText(), QStringLiteral("Valor inválido"));

    // The padded description is saved trimmed, and the lookup below matches the text without
    // spaces.
    form->descriptionField()->setText(QStringLiteral("  Encomenda de bolo  "));
    form->amountField()->setValue(45.9);
    {
        QSignalSpy loads(tab, &AccountsTab::loaded);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QVERIFY(loads.wait(10000));
    }
    const auto created = std::find_if(
        tab->receivables().cbegin(), tab->receivables().cend(),
        [](const AccountReceivable &row) { return row.description == "Encomenda de bolo"; });
    QVERIFY(created != tab->receivables().cend());
    // No due date was picked, so the receivable is created without one.
    QVERIFY(!created->dueDate);
    const QString id = created->id;
    QCOMPARE(tab->total(), exactSumOf(tab->lines()));

    QSignalSpy loads(tab, &AccountsTab::loaded);
    tab->showActions(id);
    QVERIFY(chooseRow(navigator.window(), QStringLiteral("Marcar como recebida")));
    QVERIFY(loads.wait(10000));
    QCOMPARE(lineStatus(tab, id), QStringLiteral("received"));
}

void AccountsPagesTest::monthIsClosedAndReversedWithAJustification()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    auto *page = new ClosingsPage(owner.provider());
    QSignalSpy loads(page, &ClosingsPage::loaded);
    navigator.setFirstPage(page);
    navigator.resize(480, 760);
    navigator.show();
    QVERIFY(loads.wait(10000));
    QVERIFY(page->newButton());

    // The whole previous month: on a day in March 2025 this would be 1 Feb to 28 Feb, using
    // daysInMonth for the last day.
    const QDate lastMonth = QDate::currentDate().addMonths(-1);
    const QDate first(lastMonth.year(), lastMonth.month(), 1);
    const QDate last(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth());
    page->closePeriod(first, last);
    QVERIFY(loads.wait(10000));
    QCOMPARE(page->closings().size(), 1);
    const FinancialClosing closing = page->closings().first();
    QCOMPARE(closing.status, QStringLiteral("closed"));
    // The local times sent are read in the organization's zone, whatever this machine's.
    const QTimeZone shop("America/Sao_Paulo");
    QCOMPARE(closing.periodStart, QDateTime(first, QTime(0, 0), shop));
    QCOMPARE(closing.periodEnd, QDateTime(last, QTime(23, 59, 59), shop));
    const ListItem row = page->list()->model()->item(0);
    // A closed period offers one action, reversing it.
    QCOMPARE(row.actions.size(), 1);

    page->reverse(closing.id);
    auto *dialog = topmostOf<JustificationDialog>(navigator.window());
    QVERIFY(dialog);
    QCOMPARE(dialog->reasonField()->label(), QStringLiteral("Justificativa (obrigatória)"));
    // Two letters leave the dialog open and send nothing.
    dialog->reasonField()->setText(QStringLiteral(" ok "));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QTest::qWait(300);
    // The too-short reason was refused, and the same dialog is still on top.
    QCOMPARE(ModalOverlay::topmost(navigator.window()), dialog);
    dialog->reasonField()->setText(QStringLiteral("Nota lançada no mês errado"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QVERIFY(loads.wait(10000));
    QCOMPARE(page->closings().first().status, QStringLiteral("reversed"));
    const ListItem reversed = page->list()->model()->item(0);
    // A reversed closing gets the " • ESTORNADO" suffix and loses its action.
    QVERIFY(reversed.subtitle.endsWith(QStringLiteral(" • ESTORNADO")));
    QVERIFY(reversed.actions.isEmpty());
}

void AccountsPagesTest::categoriesFollowTheirRules()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    auto *page = new CategoriesPage(owner.provider());
    QSignalSpy loads(page, &CategoriesPage::loaded);
    navigator.setFirstPage(page);
    navigator.resize(480, 760);
    navigator.show();
    QVERIFY(loads.wait(10000));

    // The system's own categories are listed under "Ativos" but can't be opened or switched.
    const auto system = std::find_if(page->categories().cbegin(), page->categories().cend(),
                                     [](const FinancialCategory &row) { return row.isSystem; });
    QVERIFY(system != page->categories().cend());
    const int systemRow = page->list()->model()->rowOf(system->id);
    QVERIFY(systemRow >= 0);
    QVERIFY(page->list()->model()->item(systemRow).actions.isEmpty());
    // Opening a system category does nothing; after a short wait the categories page is still
    // current.
    page->openForm(system->id);
    QTest::qWait(200);
    QCOMPARE(navigator.currentPage(), page);

    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    auto *form = qobject_cast<CategoryFormPage *>(navigator.currentPage());
    QVERIFY(form);
    // A new category defaults to the "out" direction.
    QCOMPARE(form->movementType(), QStringLiteral("out"));
    form->nameField()->setText(QStringLiteral(" F "));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    // " F " is trimmed to one letter, below the two-letter minimum.
    QCOMPARE(form->nameField()->errorText(), QStringLiteral("Mínimo 2 letras"));
    form->nameField()->setText(QStringLiteral("Frete"));
    QTest::mouseClick(form->saveButton(), Qt::LeftButton);
    QVERIFY(loads.wait(10000));
    const auto freight
        = std::find_if(page->categories().cbegin(), page->categories().cend(),
                       [](const FinancialCategory &row) { return row.name == "Frete"; });
    QVERIFY(freight != page->categories().cend());
    const QString freightId = freight->id;

    // In use by a payable, it can still be switched off: the payable keeps its category.
    AccountInput input;
    input.description = QStringLiteral("Frete da compra");
    input.amount = 12;
    input.categoryId = freightId;
    const QString payableId = runTask(FinancialRepository().createPayable(input)).id;
    page->toggleStatus(freightId);
    QVERIFY(loads.wait(10000));
    // Switched off, the category leaves the default list.
    QCOMPARE(page->list()->model()->rowOf(freightId), -1);
    // Index 1 of the status dropdown shows the inactive categories. activated is emitted by hand
    // because Qt only emits it on user interaction, not on setCurrentIndex.
    page->statusField()->setCurrentIndex(1);
    emit page->statusField()->activated(1);
    QVERIFY(page->list()->model()->rowOf(freightId) >= 0);
    QCOMPARE(page->list()
                 ->model()
                 ->item(page->list()->model()->rowOf(freightId))
                 .actions.first()
                 .toolTip,
             QStringLiteral("Reativar"));
    const QList<AccountPayable> payables
        = runTask(FinancialRepository().listPayable(FinancialFilter{}, 0));
    const auto kept
        = std::find_if(payables.cbegin(), payables.cend(),
                       [&payableId](const AccountPayable &row) { return row.id == payableId; });
    QVERIFY(kept != payables.cend());
    // The payable still reports the category's name after the category was switched off.
    QCOMPARE(kept->categoryName, std::optional(QStringLiteral("Frete")));

    // Switched on again under "Inativos", it leaves the list after the reload.
    page->toggleStatus(freightId);
    QVERIFY(loads.wait(10000));
    // Reactivated while the inactive list is shown, the category drops out of that list.
    QCOMPARE(page->list()->model()->rowOf(freightId), -1);

    // Renaming keeps the direction.
    page->openForm(freightId);
    auto *rename = qobject_cast<CategoryFormPage *>(navigator.currentPage());
    QVERIFY(rename);
    // An existing category's form says "Salvar" and comes filled with its name.
    QCOMPARE(rename->saveButton()->text(), QStringLiteral("Salvar"));
    QCOMPARE(rename->nameField()->text(), QStringLiteral("Frete"));
    rename->nameField()->setText(QStringLiteral("Fretes"));
    QTest::mouseClick(rename->saveButton(), Qt::LeftButton);
    QVERIFY(loads.wait(10000));
    const auto renamed
        = std::find_if(page->categories().cbegin(), page->categories().cend(),
                       [&freightId](const FinancialCategory &row) { return row.id == freightId; });
    QVERIFY(renamed != page->categories().cend());
    QCOMPARE(renamed->name, QStringLiteral("Fretes"));
    QCOMPARE(renamed->movementType, QStringLiteral("out"));
}

void AccountsPagesTest::readerSeesRowsAndTotalButNoActions()
{
    SignedInSession reader(m_dir.path(), m_readerEmail, m_readerEmail, password);
    Navigator navigator;
    PayablesTab *tab = showTab<PayablesTab>(navigator, reader.provider());
    QVERIFY(tab);
    // The reader has no new button. The rows and total still load and agree, but asking for a
    // row's actions opens no overlay.
    QVERIFY(!tab->newButton());
    QVERIFY(!tab->lines().isEmpty());
    QCOMPARE(tab->total(), exactSumOf(tab->lines()));
    tab->showActions(tab->lines().first().id);
    QTest::qWait(300);
    QVERIFY(!ModalOverlay::topmost(navigator.window()));
}

void AccountsPagesTest::financialPageHostsTheTabsAndPages()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    auto *page = new FinancialPage(owner.provider(), FinancialPage::Payables, std::nullopt, false);
    // Both tabs are reachable right after construction, before the page is shown.
    auto *payables = qobject_cast<PayablesTab *>(page->tab(FinancialPage::Payables));
    QVERIFY(payables);
    QVERIFY(qobject_cast<ReceivablesTab *>(page->tab(FinancialPage::Receivables)));
    QSignalSpy loads(payables, &AccountsTab::loaded);
    navigator.setFirstPage(page);
    navigator.resize(480, 760);
    navigator.show();
    QVERIFY(loads.wait(10000));
    // Salaries start out shown, since the constructor was passed false for that flag.
    QVERIFY(payables->salariesShown());

    // Hiding salaries reads the total again without them.
    QVERIFY(reloadAfter(payables, [page] { page->setSalariesShown(false); }));
    QVERIFY(!payables->salariesShown());

    // Menu entry 2 must open a ClosingsPage and entry 1 a CategoriesPage; each time the pushed
    // page is popped and the financial page is back on top.
    for (const auto &[entry, opens] :
         {std::pair{2, &ClosingsPage::staticMetaObject}, {1, &CategoriesPage::staticMetaObject}}) {
        page->openMenu();
        auto *menu = topmostOf<PopupMenu>(navigator.window());
        QVERIFY(menu);
        // Gives the menu a moment after it appears before its item is clicked.
        QTest::qWait(300);
        QTest::mouseClick(menu->item(entry), Qt::LeftButton);
        QTRY_VERIFY(navigator.currentPage() && navigator.currentPage()->metaObject() == opens);
        navigator.pop();
        QTRY_COMPARE(navigator.currentPage(), page);
    }
}

void AccountsPagesTest::renderPictures()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    // Rows of every kind, whether or not the other cases ran before.
    buyOnTerms(createProduct(QStringLiteral("Leite Integral")), 6, {0, 30, 60});
    const FinancialRepository repository;
    AccountInput late;
    late.description = QStringLiteral("Conta de luz");
    late.amount = 189.9;
    late.dueDate = QDate::currentDate().addDays(-3);
    // Due three days ago, so it shows as overdue in the picture.
    runTask(repository.createPayable(late));
    AccountInput order;
    order.description = QStringLiteral("Encomenda de salgados");
    order.amount = 320;
    order.dueDate = QDate::currentDate().addDays(5);
    const QString orderId = runTask(repository.createReceivable(order)).id;
    // One receivable is received and a second one stays pending, so the tab shows both states.
    runTask(repository.setReceivableStatus(orderId, QStringLiteral("received")));
    order.description = QStringLiteral("Fiado do mercadinho");
    order.amount = 57.35;
    runTask(repository.createReceivable(order));
    const QDate older = QDate::currentDate().addMonths(-2);
    // A closing of the month two months back, so the closings page has a row, and
    // closings().first() at the reverse step has an id.
    runTask(repository.createClosing(
        QDateTime(QDate(older.year(), older.month(), 1), QTime(0, 0)),
        QDateTime(QDate(older.year(), older.month(), older.daysInMonth()), QTime(23, 59, 59))));
    runTask(repository.createCategory(QStringLiteral("Manutenção"), QStringLiteral("out")));

    Navigator navigator;
    PayablesTab *payables = showTab<PayablesTab>(navigator, owner.provider());
    QVERIFY(payables);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payables_tab")));
    payables->showActions(payables->lines().first().id);
    QVERIFY(topmostOf<ModalOverlay>(navigator.window()));
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payables_actions")));
    // The action sheet is closed, and given a moment to finish, before the form is opened.
    ModalOverlay::topmost(navigator.window())->done();
    QTest::qWait(300);

    const auto series = std::find_if(
        payables->payables().cbegin(), payables->payables().cend(), [](const AccountPayable &row) {
            return row.referenceId && row.status == QLatin1String("pending");
        });
    QVERIFY(series != payables->payables().cend());
    payables->openForm(series->id);
    auto *payableForm = currentForm<PayableFormPage>(navigator);
    QVERIFY(payableForm);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payable_form_series")));
    // Saving a series opens the scope dialog; "single" applies the save to this installment only,
    // and the form then closes.
    QTest::mouseClick(payableForm->saveButton(), Qt::LeftButton);
    QVERIFY(topmostOf<MaterialDialog>(navigator.window()));
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("payable_form_scope")));
    QVERIFY(chooseRow(navigator.window(), QStringLiteral("single")));
    QTRY_COMPARE_WITH_TIMEOUT(navigator.currentPage(), payables->parentWidget(), 10000);

    // A separate navigator gives the receivables tab a fresh root.
    Navigator receivablesNavigator;
    ReceivablesTab *receivables = showTab<ReceivablesTab>(receivablesNavigator, owner.provider());
    QVERIFY(receivables);
    QVERIFY(testsupport::saveRender(&receivablesNavigator, QStringLiteral("receivables_tab")));
    receivables->openForm(std::nullopt);
    QVERIFY(currentForm<ReceivableFormPage>(receivablesNavigator));
    QVERIFY(testsupport::saveRender(&receivablesNavigator, QStringLiteral("receivable_form")));

    Navigator pages;
    pages.resize(480, 760);
    auto *closings = new ClosingsPage(owner.provider());
    QSignalSpy closingLoads(closings, &ClosingsPage::loaded);
    pages.setFirstPage(closings);
    pages.show();
    QVERIFY(closingLoads.wait(10000));
    QVERIFY(testsupport::saveRender(&pages, QStringLiteral("closings_page")));
    closings->reverse(closings->closings().first().id);
    auto *dialog = topmostOf<JustificationDialog>(&pages);
    QVERIFY(dialog);
    QVERIFY(testsupport::saveRender(&pages, QStringLiteral("closings_reverse")));
    // The dialog is closed before the categories page replaces the closings page as root.
    dialog->done();
    auto *categories = new CategoriesPage(owner.provider());
    QSignalSpy categoryLoads(categories, &CategoriesPage::loaded);
    pages.setFirstPage(categories);
    QVERIFY(categoryLoads.wait(10000));
    QVERIFY(testsupport::saveRender(&pages, QStringLiteral("categories_page")));
    // A default-constructed CategoryFormPage is pushed to draw the empty new-category form.
    pages.push(new CategoryFormPage);
    QVERIFY(testsupport::saveRender(&pages, QStringLiteral("category_form")));
}

VENDIMO_UI_TEST_MAIN(AccountsPagesTest)
#include "accounts_pages_test.moc"
