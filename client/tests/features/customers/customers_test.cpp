/*
 * Integration tests against the test backend with a real account. They create customers, products
 * and sales through the repositories, then drive the customer list, form and profile pages through
 * a Navigator and check what those pages show. initTestCase must run first: it points the client
 * at the test backend and creates the owner account whose email every slot signs in with. Each
 * slot opens its own SignedInSession and Navigator and waits on page signals with ten-second
 * timeouts, because loads finish asynchronously. Data from earlier slots stays in the account, so
 * checks use name lookups, unique search text or lower bounds.
 */
#include "features/customers/customer_form_page.h"
#include "features/customers/customer_profile_page.h"
#include "features/customers/customers_page.h"
#include "features/customers/data/customers_repository.h"
#include "features/products/data/products_repository.h"
#include "features/sales/data/sales_repository.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/exact_money.h"
#include "shared/utils/formats.h"
#include "shared/widgets/chip_row.h"
#include "shared/widgets/confirm_delete_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/sliding_search_bar.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include "shared/widgets/ui_test_main.h"
#include "support/register_session.h"
#include "support/render.h"
#include "support/task_runner.h"
#include "support/test_accounts.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

using testsupport::runTask;
using testsupport::SignedInSession;

namespace {

// The same password is used to create the account and for every sign-in, so the two must stay
// equal.
const QString password = QStringLiteral("senha-certa-1");
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// Installs a new list page as the navigator's first page and waits up to ten seconds for its
// loaded signal. Returns null on timeout so callers can QVERIFY it. The spy is attached after
// show(), so this works only if loaded is emitted later, not during show itself.
CustomersPage *showList(Navigator &navigator, SessionProvider &session)
{
    auto *page = new CustomersPage(session);
    navigator.setFirstPage(page);
    navigator.resize(480, 760);
    navigator.show();
    QSignalSpy loaded(page, &CustomersPage::loaded);
    if (!QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, 10000))
        return nullptr;
    return page;
}

// Linear scan for an exact name that returns the first match or nullopt; with duplicate names,
// later customers are never returned.
std::optional<Customer> customerNamed(const QList<Customer> &customers, const QString &name)
{
    for (const Customer &customer : customers) {
        if (customer.name == name)
            return customer;
    }
    return std::nullopt;
}

// A sale of `quantity` units at the product's price to the customer; its stored total.
Sale sell(const QString &customerId, const QString &productId, double quantity)
{
    // Builds a single-item cash sale. Each call gets its own new request id, so the three sales
    // with identical inputs in the totals test go out as three separate requests.
    SaleInput input;
    input.customerId = customerId;
    input.paymentMethod = QStringLiteral("cash");
    input.items = {SaleItemInput{productId, std::nullopt, quantity, 0}};
    input.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return runTask(SalesRepository().create(input));
}

} // namespace

// Customers against the real backend: the profile's totals against the sales the customer made,
// the form's save, the list's status switch and deletion.
class CustomersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void profileTotalsLeaveCancelledSalesOut();
    void formSavesBlanksAsNoneAndListSwitchesAndDeletes();
    void renderPictures();

private:
    // Holds the local files for account creation and every session; QTemporaryDir deletes it when
    // the test object is destroyed.
    QTemporaryDir m_dir;
    // Set once in initTestCase and passed as both the first and second identity arguments of each
    // SignedInSession.
    QString m_ownerEmail;
};

void CustomersTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testsupport::useTestBackend();
    m_ownerEmail = testsupport::createAccount(m_dir.path(), QStringLiteral("clientes"), password);
}

// Sells 3, 7 and 5 units of a 0.1 product and cancels the 5, then expects the repository totals,
// the list search and the profile figures all to agree on two sales worth exactly 1.0.
void CustomersTest::profileTotalsLeaveCancelledSalesOut()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    CustomersRepository customers;
    CustomerFields fields;
    fields.name = QStringLiteral("Dona Rosa");
    fields.phone = QStringLiteral("(11) 91234-5678");
    const Customer rosa = runTask(customers.createCustomer(fields));
    ProductInput product;
    product.name = QStringLiteral("Fita 0,1");
    product.unitId = unitId;
    product.salePrice = 0.1;
    const QString productId = runTask(ProductsRepository().create(product, 100));

    // 0,10 × 3 and 0,10 × 7 kept, 0,10 × 5 cancelled: 1,00 in two sales, summed exactly.
    const Sale first = sell(rosa.id, productId, 3);
    const Sale second = sell(rosa.id, productId, 7);
    const Sale cancelled = sell(rosa.id, productId, 5);
    runTask(SalesRepository().cancel(cancelled.id, QStringLiteral("cliente desistiu")));
    // Adding the two stored totals as exact decimals keeps the expected value free of double
    // rounding, so it can be compared for equality with the server's total and the formatted
    // figure.
    const double expected
        = (*ExactDecimal::fromDouble(first.total) + *ExactDecimal::fromDouble(second.total))
              .toDouble();
    QCOMPARE(expected, 1.0);

    const CustomerTotals totals = runTask(customers.customerTotals(rosa.id));
    QCOMPARE(totals.totalSales, qint64(2));
    QCOMPARE(totals.totalValue, expected);

    Navigator navigator;
    CustomersPage *list = showList(navigator, owner.provider());
    QVERIFY(list);
    // No wait is needed after typing: the filter runs on the loaded list. The subtitle is the
    // phone alone because no document was given.
    list->searchBar()->field()->setText(QStringLiteral("91234"));
    QCOMPARE(list->list()->model()->rowCount(), 1);
    QCOMPARE(list->list()->model()->item(0).subtitle, QStringLiteral("(11) 91234-5678"));
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("customers_list_search")));

    auto *profile = new CustomerProfilePage(owner.provider(), rosa);
    QSignalSpy totalsSettled(profile, &CustomerProfilePage::totalsSettled);
    QSignalSpy historySettled(profile, &CustomerProfilePage::historySettled);
    navigator.push(profile);
    // Totals and history load separately, so both signals must arrive before any figure is read.
    QTRY_VERIFY_WITH_TIMEOUT(!totalsSettled.isEmpty() && !historySettled.isEmpty(), 10000);
    QVERIFY(profile->errorLine()->isHidden());
    QCOMPARE(profile->salesFigure()->text(), QStringLiteral("2"));
    QCOMPARE(profile->valueFigure()->text(), formatMoney(expected));
    QVERIFY(profile->history().size() >= 2);
    // A fresh profile queries the last 30 days, which the test expects to be the second day chip,
    // index 1.
    QCOMPARE(profile->historyQuery().days.value_or(0), 30);
    QCOMPARE(profile->dayChips()->currentIndex(), 1);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("customers_profile")));

    // Largest first; a custom period selects no day chip, and "90 dias" clears it.
    historySettled.clear();
    // The combo box is moved and chooseOrder is called directly; only the reload started by
    // chooseOrder is awaited through historySettled.
    profile->orderField()->setCurrentIndex(2);
    profile->chooseOrder(QStringLiteral("total_desc"));
    QTRY_VERIFY_WITH_TIMEOUT(!historySettled.isEmpty(), 10000);
    // Comparing first with last is enough to confirm the descending order by total.
    QVERIFY(profile->history().first().total >= profile->history().last().total);
    historySettled.clear();
    // The chip row moves to index 3 as soon as the period is chosen, before the reload finishes.
    // The window ends today, so the sales just made still appear.
    profile->choosePeriod(QDate::currentDate().addDays(-1), QDate::currentDate());
    QCOMPARE(profile->dayChips()->currentIndex(), 3);
    QTRY_VERIFY_WITH_TIMEOUT(!historySettled.isEmpty(), 10000);
    QVERIFY(profile->history().size() >= 2);
    // Choosing days clears the custom start, so a query carries either days or dates, never both.
    profile->chooseDays(90);
    QCOMPARE(profile->dayChips()->currentIndex(), 2);
    QVERIFY(!profile->historyQuery().start);
}

void CustomersTest::formSavesBlanksAsNoneAndListSwitchesAndDeletes()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    Navigator navigator;
    CustomersPage *page = showList(navigator, owner.provider());
    QVERIFY(page);
    QVERIFY(page->newButton());
    // The spy is created after the first load, so it records only reloads caused by the save, the
    // status toggle and the delete.
    QSignalSpy loaded(page, &CustomersPage::loaded);

    page->openForm(std::nullopt);
    auto *form = qobject_cast<CustomerFormPage *>(navigator.currentPage());
    QVERIFY(form);
    // A name that trims to one letter is refused inline, and the form stays the current page.
    form->nameField()->setText(QStringLiteral(" J "));
    form->saveButton()->click();
    QCOMPARE(form->nameField()->errorText(), QStringLiteral("Mínimo 2 letras"));
    QCOMPARE(navigator.currentPage(), form);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("customers_form_refused")));
    form->nameField()->setText(QStringLiteral("  Joana Prado "));
    // The whitespace-only document must be stored as absent, and the email's trailing space must
    // be trimmed away.
    form->documentField()->setText(QStringLiteral("   "));
    form->emailField()->setText(QStringLiteral("joana@exemplo.com "));
    form->saveButton()->click();
    // Depth 1 means the form has popped back to the list; the loaded spy then confirms the list
    // reloaded after the save.
    QTRY_COMPARE_WITH_TIMEOUT(navigator.depth(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);

    // Read straight from the repository rather than the page, to check what the backend actually
    // stored.
    const std::optional<Customer> joana = customerNamed(
        runTask(CustomersRepository().listAllCustomers()), QStringLiteral("Joana Prado"));
    QVERIFY(joana);
    QVERIFY(!joana->document && !joana->phone && !joana->address && !joana->notes);
    QCOMPARE(joana->email.value_or(QString()), QStringLiteral("joana@exemplo.com"));
    QCOMPARE(CustomersPage::rowSubtitle(*joana), QStringLiteral("Sem contato"));

    // Switched off, it leaves the "Ativos" list and shows under "Todos".
    loaded.clear();
    // The toggle is awaited through the list reload. The default filter then hides the
    // now-inactive customer until index 2 selects every status.
    page->toggleStatus(*joana);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
    QVERIFY(!customerNamed(page->visible(), QStringLiteral("Joana Prado")));
    page->statusFilter()->setCurrentIndex(2);
    QVERIFY(customerNamed(page->visible(), QStringLiteral("Joana Prado")));
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("customers_list_all")));

    loaded.clear();
    // Deleting asks the user to type the customer's name. The dialog is not returned by remove(),
    // so it is found as a child of the window.
    page->remove(*customerNamed(page->customers(), QStringLiteral("Joana Prado")));
    ConfirmDeleteDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = navigator.window()->findChild<ConfirmDeleteDialog *>()));
    dialog->confirmationField()->setText(QStringLiteral("Joana Prado"));
    dialog->deleteButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 10000);
    QVERIFY(!customerNamed(page->customers(), QStringLiteral("Joana Prado")));
}

// Creates a fully filled customer and one with only a name, so the list shows both subtitle forms.
// Then renders the list, the edit form and a profile with no sales.
void CustomersTest::renderPictures()
{
    SignedInSession owner(m_dir.path(), m_ownerEmail, m_ownerEmail, password);
    CustomersRepository customers;
    CustomerFields fields;
    fields.name = QStringLiteral("Mercearia São Jorge");
    fields.document = QStringLiteral("12.345.678/0001-90");
    fields.phone = QStringLiteral("(11) 3333-4444");
    fields.email = QStringLiteral("compras@saojorge.com.br");
    fields.address = QStringLiteral("Rua das Flores, 120 — Centro");
    const Customer shop = runTask(customers.createCustomer(fields));
    CustomerFields bare;
    bare.name = QStringLiteral("Pedro Sem Contato");
    runTask(customers.createCustomer(bare));

    Navigator navigator;
    CustomersPage *page = showList(navigator, owner.provider());
    QVERIFY(page);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("customers_list")));
    page->openForm(shop);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("customers_form_editing")));
    // The form is popped first so the profile is pushed directly onto the list.
    navigator.pop();
    auto *profile = new CustomerProfilePage(owner.provider(), shop);
    QSignalSpy settled(profile, &CustomerProfilePage::historySettled);
    navigator.push(profile);
    QTRY_VERIFY_WITH_TIMEOUT(!settled.isEmpty(), 10000);
    QVERIFY(testsupport::saveRender(&navigator, QStringLiteral("customers_profile_empty")));
}

VENDIMO_UI_TEST_MAIN(CustomersTest)
#include "customers_test.moc"
