/*
 * Drives the sales repository against a live test backend with one signed-in account. A mixed cart
 * is priced with the sale_pricing helpers, and the stored sale is compared with those prices to
 * the cent. initTestCase must run first: it creates the account, client and repository and reads
 * the organization id that the SQL fixtures and checks are scoped to. mixedCartIsStoredAsPriced
 * runs from fixtures through the form's lists and pricing to create, installments, list filters
 * and cancel. repeatedRequestSellsOnce sends one request id twice and checks that there is one
 * sale and one stock deduction.
 */
#include "features/financial/data/financial_repository.h"
#include "features/products/data/products_repository.h"
#include "features/promotions/data/promotions_repository.h"
#include "features/sales/data/sales_repository.h"
#include "features/sales/sale_pricing.h"
#include "features/services/data/services_repository.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_client.h"
#include "shared/utils/exact_money.h"

#include "support/task_runner.h"
#include "support/test_accounts.h"
#include "support/test_backend_client.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <memory>
#include <vector>

using testsupport::runTask;
using testsupport::text;
using namespace sale_pricing;

namespace {

const QString password = QStringLiteral("senha-certa-1");
const QString unitId = QStringLiteral("00000000-0000-4000-8000-000000000001");

// Runs a statement and returns the first column of the first row as text. No rows, no columns or
// an SQL null all give an empty string.
QString scalar(const std::string &statement, const std::vector<std::string> &params)
{
    const auto rows = vendimo::test::sql(statement, params);
    if (rows.empty() || rows.front().empty() || !rows.front().front())
        return {};
    return QString::fromStdString(*rows.front().front());
}

// Linear search by id. It returns nothing when no record matches, so a QVERIFY on the result
// checks that the record is present.
template <typename Record>
std::optional<Record> byId(const QList<Record> &records, const QString &id)
{
    for (const Record &record : records) {
        if (record.id == id)
            return record;
    }
    return std::nullopt;
}

} // namespace

// Sales through the real backend: what create_sale and create_sale_installments store is what
// the pricing rules showed, to the cent, and a repeated request sells once.
class SalesRepositoryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mixedCartIsStoredAsPriced();
    void repeatedRequestSellsOnce();

private:
    QString product(const QString &name, double price, double stock);

    // Session storage for the isolated client. Declared first, so it is destroyed last, after the
    // client that uses it.
    QTemporaryDir m_sessions;
    std::unique_ptr<SupabaseClient> m_client;
    // Holds the client's raw pointer; declared after m_client, so it is destroyed before the
    // client.
    std::unique_ptr<SalesRepository> m_sales;
    QString m_organizationId;
};

void SalesRepositoryTest::initTestCase()
{
    QVERIFY(m_sessions.isValid());
    testsupport::useTestBackend();
    // Creates a fresh account whose sessions live under the temporary directory; the sign-in below
    // uses the same password.
    const QString email = testsupport::createAccount(m_sessions.path(), "vendedora", password);
    m_client = std::make_unique<SupabaseClient>(
        testsupport::backendUrl(), testsupport::backendAnonKey(),
        testsupport::isolatedOptions(m_sessions.path(), QStringLiteral("seller")));
    runTask(m_client->initialize());
    runTask(SupabaseAuthRepository(m_client.get()).signInWithPassword(email, password));
    m_sales = std::make_unique<SalesRepository>(m_client.get());
    // The session context names the signed-in user's organization, whose id scopes the SQL
    // fixtures below.
    const QJsonValue context = runTask(m_client->rpc(QStringLiteral("get_session_context")));
    m_organizationId
        = context.toObject().value(QLatin1String("organization")).toObject().value("id").toString();
}

// Creates a product with the given sale price and opening stock in the fixed unit and returns its
// new id.
QString SalesRepositoryTest::product(const QString &name, double price, double stock)
{
    ProductInput input;
    input.name = name;
    input.unitId = unitId;
    input.salePrice = price;
    return runTask(ProductsRepository(m_client.get()).create(input, stock));
}

void SalesRepositoryTest::mixedCartIsStoredAsPriced()
{
    // 10,10 less 5 % is 9,595 on the decimal values: the promotion prices it 9,60.
    const QString coffeeId = product(QStringLiteral("Café em promoção"), 10.10, 10);
    const QString sugarId = product(QStringLiteral("Açúcar"), 19.99, 10);
    // A percent promotion on the coffee only, without an end and started a day ago, so it is
    // active at the pricing time below.
    PromotionFormData promotion;
    promotion.name = QStringLiteral("Semana do café");
    promotion.discountType = QStringLiteral("percent");
    promotion.discountValue = 5;
    promotion.isUnlimited = true;
    promotion.startsAt = QDateTime::currentDateTime().addDays(-1);
    promotion.productIds = {coffeeId};
    runTask(PromotionsRepository(m_client.get()).createV2(promotion));
    ServiceInput cutInput;
    cutInput.name = QStringLiteral("Moagem");
    cutInput.salePrice = 30;
    cutInput.costPrice = 4;
    const QString cutId = runTask(ServicesRepository(m_client.get()).create(cutInput));
    const QString customerId = scalar("insert into public.customers (organization_id, name) "
                                      "values ($1, 'Dona Rosa') returning id",
                                      {text(m_organizationId)});
    // Gives credit two interest bands. Four installments fall in the 4 to 6 band, at 3.5 %.
    vendimo::test::sql("update public.payment_methods set interest_config = $2::jsonb "
                       "where organization_id = $1 and code = 'credit'",
                       {text(m_organizationId), text(R"([{"min": 2, "max": 3, "rate": 2.0},
                                 {"min": 4, "max": 6, "rate": 3.5}])")});

    // What the form loads.
    const QList<Product> products = runTask(m_sales->listActiveProducts());
    const QList<Promotion> promotions = runTask(m_sales->listActivePromotions());
    const QList<Service> services
        = runTask(ServicesRepository(m_client.get()).list(QStringLiteral("active")));
    const QList<SaleCustomer> customers = runTask(m_sales->listActiveCustomers());
    QVERIFY(byId(customers, customerId));
    const std::optional<Product> coffee = byId(products, coffeeId);
    const std::optional<Product> sugar = byId(products, sugarId);
    const std::optional<Service> cut = byId(services, cutId);
    QVERIFY(coffee && sugar && cut);

    const QDateTime now = QDateTime::currentDateTime();
    SaleDraft draft;
    draft.paymentMethods = runTask(FinancialRepository(m_client.get()).listPaymentMethods(true));
    // Three coffees merge into one line of quantity 3, and two sugars into a second line; a falsy
    // result from addProduct means the product was added.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!addProduct(draft.cart, *coffee, promotions, now));
    QVERIFY(!addProduct(draft.cart, *sugar, promotions, now));
    QVERIFY(!addProduct(draft.cart, *sugar, promotions, now));
    addService(draft.cart, *cut);
    // Line discounts are typed with a decimal comma, as on the form: 1,00 off the coffee line and
    // 0,50 off the sugar line.
    editLineDiscount(draft.cart[0], QStringLiteral("1,00"));
    editLineDiscount(draft.cart[1], QStringLiteral("0,50"));
    draft.saleDiscountText = QStringLiteral("2,35");
    selectPaymentMethod(draft, QStringLiteral("credit"));
    draft.installmentCount = 4;
    QCOMPARE(draft.cart[0].unitPrice, 9.60);
    QVERIFY(isPromotional(draft.cart[0], promotions, now));
    for (const SaleStep step : {SaleStep::Items, SaleStep::Payment})
        QVERIFY(!stepBlocker(step, draft));
    // 28,80 + 39,98 + 30 gross; 94,93 after 1,50 of line and 2,35 of sale discounts; 3,5 %.
    QCOMPARE(grossTotal(draft.cart), 98.78);
    QCOMPARE(total(draft), 94.93);
    // 3.5 % of 94.93 is 3.32255, kept as 3.32 to the cent.
    QCOMPARE(customerInterest(draft), 3.32);
    // 94.93 + 3.32 = 98.25 charged, and 98.25 / 4 = 24.5625 shows as 24,56 per installment.
    QCOMPARE(installmentPreview(draft),
             QStringLiteral("4x de R$ 24,56 • juros 3,5% • total R$ 98,25"));

    SaleInput input;
    input.customerId = customerId;
    input.paymentMethod = draft.paymentCode;
    input.discount = saleDiscountValue(draft.saleDiscountText);
    input.items = itemInputs(draft.cart);
    // A fresh request id for this form save; the backend uses it to recognise a repeated save, as
    // repeatedRequestSellsOnce shows.
    input.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const Sale created = runTask(m_sales->create(input));
    QCOMPARE(created.total, total(draft));
    const std::optional<PaymentMethod> credit = selectedMethod(draft);
    QVERIFY(credit);
    // Installments are created in a second call once the sale exists, using the stored total.
    runTask(
        m_sales->createInstallments(created.id, credit->id, draft.installmentCount, created.total));

    const Sale stored = runTask(m_sales->getById(created.id));
    QCOMPARE(stored.customerName, QStringLiteral("Dona Rosa"));
    QCOMPARE(stored.grossTotal, grossTotal(draft.cart));
    QCOMPARE(stored.discount, saleDiscountValue(draft.saleDiscountText));
    QCOMPARE(stored.total, total(draft));
    QCOMPARE(stored.interestAmount, customerInterest(draft));
    QCOMPARE(stored.installmentTotal, chargedTotal(draft));
    QCOMPARE(stored.installmentsCount, 4);
    QCOMPARE(stored.items.size(), draft.cart.size());
    for (qsizetype i = 0; i < stored.items.size(); ++i) {
        const CartLine &line = draft.cart.at(i);
        QCOMPARE(stored.items.at(i).displayName(), line.name());
        QCOMPARE(stored.items.at(i).unitPrice, line.unitPrice);
        QCOMPARE(stored.items.at(i).quantity, line.quantity);
        // Each stored line subtotal equals the pricing of that line alone, with its line discount
        // applied.
        QCOMPARE(stored.items.at(i).subtotal, itemsSubtotal({line}));
    }
    // Every installment but the last is the preview's; the last takes the remaining cents.
    QCOMPARE(stored.installments.size(), 4);
    double paid = 0;
    for (const SaleInstallment &installment : stored.installments) {
        // The first three installments must be 24,56; the last one is then 98.25 − 3 × 24.56 =
        // 24.57.
        if (installment.installmentNumber < 4)
            QCOMPARE(installment.amount, 24.56);
        paid += installment.amount;
    }
    // Summing doubles can leave binary noise, so the sum is rounded to cents before it is
    // compared.
    QCOMPARE(roundToCents(paid), chargedTotal(draft));

    // The list reads it without lines; a status filter keeps it out.
    SaleFilter any;
    // A total range of one exact value narrows the list around this sale.
    any.minTotal = 94.93;
    any.maxTotal = 94.93;
    const std::optional<Sale> listed = byId(runTask(m_sales->listSales(any)), created.id);
    QVERIFY(listed);
    QVERIFY(listed->items.isEmpty());
    // List rows come without lines but still carry the seller name.
    QVERIFY(listed->sellerName);
    SaleFilter canceled = any;
    canceled.status = QStringLiteral("canceled");
    QVERIFY(!byId(runTask(m_sales->listSales(canceled)), created.id));

    // The padded justification is stored trimmed, as the next check reads back.
    runTask(m_sales->cancel(created.id, QStringLiteral("  cliente desistiu ")));
    const Sale undone = runTask(m_sales->getById(created.id));
    QVERIFY(!undone.isCompleted());
    QCOMPARE(undone.cancelJustification, QStringLiteral("cliente desistiu"));
    QVERIFY(byId(runTask(m_sales->listSales(canceled)), created.id));
}

// Sends the same SaleInput twice with one request id. The second call returns the first sale
// instead of selling again, and the stock moves only once.
void SalesRepositoryTest::repeatedRequestSellsOnce()
{
    const QString productId = product(QStringLiteral("Pão de queijo"), 2.5, 5);
    SaleInput input;
    input.paymentMethod = QStringLiteral("cash");
    SaleItemInput item;
    item.productId = productId;
    item.quantity = 2;
    input.items = {item};
    input.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);

    const Sale first = runTask(m_sales->create(input));
    // The answer was lost and the form saves again.
    const Sale again = runTask(m_sales->create(input));
    QCOMPARE(again.id, first.id);
    QCOMPARE(again.total, 5.0);
    // Counts the organization's sales that contain this product. One means the repeated call
    // stored no second sale.
    QCOMPARE(scalar("select count(*) from public.sales where organization_id = $1 "
                    "and id in (select sale_id from public.sale_items where product_id = $2)",
                    {text(m_organizationId), text(productId)}),
             QStringLiteral("1"));
    // An opening stock of 5, less 2 sold once, is 3; a second sale would have left 1.
    QCOMPARE(runTask(ProductsRepository(m_client.get()).getById(productId)).currentStock, 3.0);

    // A new form is a new sale.
    input.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A new request id sells again, so the stock goes from 3 to 1.
    QVERIFY(runTask(m_sales->create(input)).id != first.id);
    QCOMPARE(runTask(ProductsRepository(m_client.get()).getById(productId)).currentStock, 1.0);
}

VENDIMO_TEST_MAIN(SalesRepositoryTest, QCoreApplication)
#include "sales_repository_test.moc"
