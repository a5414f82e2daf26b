/*
 * Checks the sale_pricing rules a sale draft goes through: cart line totals, the sale discount
 * typed as pt-BR text, credit interest by installment band and its preview text, the blocker
 * message of each sale step, promotion prices, stock limits when adding lines, and the installment
 * choice per payment method. Small builders in the anonymous namespace make products, services,
 * cart lines, payment methods, drafts and promotions, all tied to one fixed instant so promotion
 * dates resolve the same on every run. Each data-driven slot pairs a _data table with a slot that
 * fetches one row and compares the results with the expected columns.
 */
#include "features/sales/sale_pricing.h"
#include "shared/utils/exact_money.h"

#include "support/test_main.h"

#include <QCoreApplication>

using namespace sale_pricing;

// Lets QTest data columns and QFETCH carry these types as QVariant values.
Q_DECLARE_METATYPE(CartLine)
Q_DECLARE_METATYPE(PaymentMethod)

namespace {

// Lines are built and promotions are dated against this one instant, in UTC, so results do not
// depend on when or where the tests run.
const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), Qt::UTC);

Product product(const QString &id, const QString &name, double price, double stock)
{
    Product p;
    p.id = id;
    p.name = name;
    p.salePrice = price;
    p.currentStock = stock;
    return p;
}

Service service(const QString &id, const QString &name, double price)
{
    Service s;
    s.id = id;
    s.name = name;
    s.salePrice = price;
    return s;
}

// Built with no promotions at `now`, so the unit price is the product's sale price. Quantity and
// discount are then set directly, bypassing the stock-checked add path.
CartLine line(const Product &p, double quantity, double discount = 0)
{
    CartLine l = CartLine::ofProduct(p, {}, now);
    l.quantity = quantity;
    l.discount = discount;
    return l;
}

CartLine line(const Service &s, double quantity, double discount = 0)
{
    CartLine l = CartLine::ofService(s);
    l.quantity = quantity;
    l.discount = discount;
    return l;
}

// Product A at 10,00 × 2 less 1,00 and service B at 30,00: 44,00 after a sale discount of 5,00.
QList<CartLine> mixedCart()
{
    return {line(product("a", "A", 10.0, 5), 2, 1.0), line(service("b", "B", 30.0), 1)};
}

// Credit method with up to 6 installments and two bands read as first count, last count and
// percent: 2–3 installments at 2 % and 4–6 at 3,5 %, as the interest rows confirm. With
// `absorbed`, the customer pays no interest.
PaymentMethod creditMethod(bool absorbed = false)
{
    PaymentMethod method;
    method.id = QStringLiteral("m-credit");
    method.code = QStringLiteral("credit");
    method.label = QStringLiteral("Crédito");
    method.isCredit = true;
    method.maxInstallments = 6;
    method.interestConfig = {{2, 3, 2.0}, {4, 6, 3.5}};
    method.interestAbsorbedByStore = absorbed;
    return method;
}

// A non-credit method whose id, code and label all derive from `code`. Drafts use it as the cash
// entry.
PaymentMethod plainMethod(const QString &code)
{
    PaymentMethod method;
    method.id = QStringLiteral("m-") + code;
    method.code = code;
    method.label = code;
    return method;
}

// A draft whose total is exactly `amount`: one service line at that price.
SaleDraft draftOf(double amount, const PaymentMethod &method, int installments)
{
    SaleDraft draft;
    draft.cart = {line(service("s", "S", amount), 1)};
    draft.paymentMethods = {plainMethod(QStringLiteral("cash")), method};
    draft.paymentCode = method.code;
    draft.installmentCount = installments;
    return draft;
}

// A percent promotion that started 30 days before `now` and was created `createdDaysAgo` days
// before it. An empty product list makes it apply to all products. Between two all-product
// promotions, the later creation date wins the price.
Promotion promotion(const QString &id, const QStringList &products, int createdDaysAgo,
                    double percent)
{
    Promotion p;
    p.id = id;
    p.discountType = QStringLiteral("percent");
    p.discountValue = percent;
    p.appliesToAllProducts = products.isEmpty();
    p.productIds = products;
    p.startsAt = now.addDays(-30);
    p.createdAt = now.addDays(-createdDaysAgo);
    return p;
}

} // namespace

class SalePricingTest : public QObject
{
    Q_OBJECT

private slots:
    void totals_data();
    void totals();
    void interest_data();
    void interest();
    void installmentPreview_data();
    void installmentPreview();
    void stepBlockers_data();
    void stepBlockers();
    void namedPromotionBeatsALaterOneForAllProducts();
    void promotionMarkerNeedsAPromotionAndALowerPrice();
    void addingProductsRespectsTheStock();
    void quantityStepsStopAtTheStockAndRemoveEmptyLines();
    void lineDiscountReadsPtBrAmounts_data();
    void lineDiscountReadsPtBrAmounts();
    void installmentCountRange();
};

// Each row gives gross (quantity × unit price summed), subtotal (gross less line discounts) and
// total (subtotal less the sale discount). In the decimal row, 10,10 × 3 + 0,20 = 30,50 gross;
// less the 0,10 line discount that is 30,40; less 0,3 it is 30,10. Exact equality holds only if
// the sums are done on decimal amounts. An empty or unreadable sale discount counts as zero.
void SalePricingTest::totals_data()
{
    QTest::addColumn<QList<CartLine>>("cart");
    QTest::addColumn<QString>("saleDiscount");
    QTest::addColumn<double>("gross");
    QTest::addColumn<double>("subtotal");
    QTest::addColumn<double>("total");
    QTest::newRow("mixed cart") << mixedCart() << "5,00" << 50.0 << 49.0 << 44.0;
    QTest::newRow("empty sale discount") << mixedCart() << "" << 50.0 << 49.0 << 49.0;
    QTest::newRow("unreadable sale discount") << mixedCart() << "cinco" << 50.0 << 49.0 << 49.0;
    // "1.000,50" reads '.' as the thousands mark and ',' as the decimal mark: 1500 × 2 = 3000,
    // less 1000,50, gives 1999,50.
    QTest::newRow("thousands mark") << QList<CartLine>{line(product("a", "A", 1500.0, 9), 2)}
                                    << "1.000,50" << 3000.0 << 3000.0 << 1999.5;
    // Binary sums drift a hair off the decimal amounts (10.1 × 3 is 30.299999...).
    QTest::newRow("decimal, not binary, products")
        << QList<CartLine>{line(product("a", "A", 10.10, 9), 3, 0.1),
                           line(product("b", "B", 0.2, 9), 1)}
        << "0,3" << 30.5 << 30.4 << 30.1;
    // 10 × 1,25 = 12,50 with no discounts, so all three totals match.
    QTest::newRow("fractional quantity")
        << QList<CartLine>{line(product("a", "A", 10.0, 9), 1.25)} << "" << 12.5 << 12.5 << 12.5;
    // An empty cart sums to zero on every total instead of failing.
    QTest::newRow("no lines") << QList<CartLine>{} << "" << 0.0 << 0.0 << 0.0;
}

void SalePricingTest::totals()
{
    QFETCH(QList<CartLine>, cart);
    QFETCH(QString, saleDiscount);
    QFETCH(double, gross);
    QFETCH(double, subtotal);
    QFETCH(double, total);
    // Only the cart and the discount text are set; no payment code is chosen.
    SaleDraft draft;
    draft.cart = cart;
    draft.saleDiscountText = saleDiscount;
    QCOMPARE(grossTotal(cart), gross);
    QCOMPARE(itemsSubtotal(cart), subtotal);
    QCOMPARE(sale_pricing::total(draft), total);
    // Cash adds nothing.
    QCOMPARE(chargedTotal(draft), total);
}

// Interest is the total times the band percent for the chosen count, rounded to cents: 44 × 2 % =
// 0,88 and 44 × 3,5 % = 1,54. One installment, interest the store absorbs, a count outside every
// band or a non-credit method each give zero.
void SalePricingTest::interest_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<int>("installments");
    QTest::addColumn<double>("interest");
    QTest::newRow("2 installments at 2 %") << 44.0 << creditMethod() << 2 << 0.88;
    QTest::newRow("4 installments at 3,5 %") << 44.0 << creditMethod() << 4 << 1.54;
    QTest::newRow("one installment") << 44.0 << creditMethod() << 1 << 0.0;
    QTest::newRow("absorbed, 2") << 44.0 << creditMethod(true) << 2 << 0.0;
    QTest::newRow("absorbed, 4") << 44.0 << creditMethod(true) << 4 << 0.0;
    QTest::newRow("absorbed, 6") << 44.0 << creditMethod(true) << 6 << 0.0;
    PaymentMethod gap = creditMethod();
    gap.interestConfig = {{2, 3, 2.0}};
    QTest::newRow("count in no band") << 44.0 << gap << 4 << 0.0;
    // 0,50 × 1 % = 0,005, which rounds up to 0,01 instead of down to 0,00.
    QTest::newRow("half a cent rounds away from zero") << 0.50 << [] {
        PaymentMethod m = creditMethod();
        m.interestConfig = {{2, 12, 1.0}};
        return m;
    }() << 2 << 0.01;
    // 30.30 × 5 % is 1.515 on the decimal values, 1.51499... in binary.
    QTest::newRow("half cent under a binary product") << 30.30 << [] {
        PaymentMethod m = creditMethod();
        m.interestConfig = {{2, 12, 5.0}};
        return m;
    }() << 3 << 1.52;
    // Same bands and count as the charged rows, so isCredit being false is the only reason for
    // zero interest.
    PaymentMethod debit = creditMethod();
    debit.isCredit = false;
    debit.code = QStringLiteral("debit");
    QTest::newRow("not a credit method") << 44.0 << debit << 2 << 0.0;
}

void SalePricingTest::interest()
{
    QFETCH(double, total);
    QFETCH(PaymentMethod, method);
    QFETCH(int, installments);
    QFETCH(double, interest);
    // draftOf makes the draft total exactly `total`, so the charged total must be that total plus
    // the interest, rounded to cents.
    const SaleDraft draft = draftOf(total, method, installments);
    QCOMPARE(customerInterest(draft), interest);
    QCOMPARE(chargedTotal(draft), roundToCents(total + interest));
}

// The preview reads 'Nx de R$ per-installment', then '• juros rate%' only when interest is
// charged, then the financed total. A single installment yields an empty string.
void SalePricingTest::installmentPreview_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<PaymentMethod>("method");
    QTest::addColumn<int>("installments");
    QTest::addColumn<QString>("text");
    // One band from 2 to 6 installments at 2,5 %: 100 × 1,025 = 102,50, and over 3 that is
    // 34,1666…, shown as 34,17.
    PaymentMethod at25 = creditMethod();
    at25.interestConfig = {{2, 6, 2.5}};
    PaymentMethod at25Absorbed = at25;
    at25Absorbed.interestAbsorbedByStore = true;
    // 100 × 1.025 is just below 102.5 in binary; the financed total still shows 102,50.
    QTest::newRow("interest charged")
        << 100.0 << at25 << 3 << "3x de R$ 34,17 • juros 2,5% • total R$ 102,50";
    // Absorbed interest drops the juros part and splits the plain total: 100 / 3 = 33,33.
    QTest::newRow("interest absorbed")
        << 100.0 << at25Absorbed << 3 << "3x de R$ 33,33 • total R$ 100,00";
    // A whole percent prints without decimals: 44 × 1,02 = 44,88, and over 2 that is 22,44 each.
    QTest::newRow("whole rate") << 44.0 << creditMethod() << 2
                                << "2x de R$ 22,44 • juros 2% • total R$ 44,88";
    // A count of 4 lies outside the only 2–3 band, so the total stays 100,00 and splits into 25,00
    // each.
    QTest::newRow("count in no band") << 100.0 << [] {
        PaymentMethod m = creditMethod();
        m.interestConfig = {{2, 3, 2.49}};
        return m;
    }() << 4 << "4x de R$ 25,00 • total R$ 100,00";
    // 102,49 / 2 = 51,245, which rounds half up to 51,25, and the rate keeps its two decimals.
    QTest::newRow("two decimals of rate") << 100.0 << [] {
        PaymentMethod m = creditMethod();
        m.interestConfig = {{2, 3, 2.49}};
        return m;
    }() << 2 << "2x de R$ 51,25 • juros 2,49% • total R$ 102,49";
    QTest::newRow("one installment") << 100.0 << at25 << 1 << "";
}

void SalePricingTest::installmentPreview()
{
    QFETCH(double, total);
    QFETCH(PaymentMethod, method);
    QFETCH(int, installments);
    QFETCH(QString, text);
    QCOMPARE(sale_pricing::installmentPreview(draftOf(total, method, installments)), text);
}

// Step is an int column cast to SaleStep. Steps 0 and 3 accept anything, step 1 checks the cart
// lines, and step 2 checks the sale discount and payment. An empty message means no blocker. Café
// has stock 3 at 10,10, so its three-unit line amounts to 30,30.
void SalePricingTest::stepBlockers_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<QList<CartLine>>("cart");
    QTest::addColumn<QString>("saleDiscount");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("dueDate");
    QTest::addColumn<QString>("message");
    const Product coffee = product("p", "Café", 10.10, 3);
    const Service cut = service("v", "Corte", 30.0);
    const QList<CartLine> none;
    const QList<CartLine> fine{line(coffee, 3), line(cut, 1)};

    // A negative sale discount and a pending payment without a due date would block step 2, but
    // step 0 ignores both.
    QTest::newRow("customer step never blocks") << 0 << none << "-1"
                                                << "pending" << false << "";
    QTest::newRow("review step never blocks") << 3 << none << "-1"
                                              << "pending" << false << "";

    QTest::newRow("empty cart") << 1 << none << ""
                                << "cash" << false << "Adicione pelo menos um produto ou serviço.";
    QTest::newRow("lines within stock and price") << 1 << fine << ""
                                                  << "cash" << false << "";
    // Four units against a stock of three.
    QTest::newRow("more than the stock") << 1 << QList<CartLine>{line(coffee, 4)} << ""
                                         << "cash" << false << "Estoque insuficiente para Café.";
    // 10,10 × 3 is 30.299999... in binary: the whole line amount must still pass.
    QTest::newRow("discount of the whole line")
        << 1 << QList<CartLine>{line(coffee, 3, 30.30)} << ""
        << "cash" << false << "";
    // One cent over the 30,30 line amount is rejected.
    QTest::newRow("discount above the line") << 1 << QList<CartLine>{line(coffee, 3, 30.31)} << ""
                                             << "cash" << false << "Desconto inválido para Café.";
    // A negative discount is refused even on a service line, which has no stock check.
    QTest::newRow("negative discount") << 1 << QList<CartLine>{line(cut, 1, -0.01)} << ""
                                       << "cash" << false << "Desconto inválido para Corte.";
    // The service line's discount of 31 exceeds its 30 amount. It is reported even though the Café
    // line after it is also over stock, so lines are checked in cart order, each one fully before
    // the next.
    QTest::newRow("lines in cart order, stock before discount")
        << 1 << QList<CartLine>{line(cut, 1, 31), line(coffee, 4, 99)} << ""
        << "cash" << false << "Desconto inválido para Corte.";
    // With both faults on one line, the stock message comes before the discount one.
    QTest::newRow("stock of a line before its discount")
        << 1 << QList<CartLine>{line(coffee, 4, 99)} << ""
        << "cash" << false << "Estoque insuficiente para Café.";

    QTest::newRow("payment fine") << 2 << fine << "5,00"
                                  << "cash" << false << "";
    // The sale discount text is parsed the same pt-BR way as in totals, and -1 is refused.
    QTest::newRow("negative sale discount") << 2 << fine << "-1"
                                            << "cash" << false << "Desconto da venda inválido.";
    // The fine cart's gross is 30,30 + 30 = 60,30, so 60,31 is a cent too much.
    QTest::newRow("sale discount above the gross total")
        << 2 << fine << "60,31"
        << "cash" << false << "Desconto da venda inválido.";
    // Gross 60,30 (30,30 + 30); line discounts may take the total below zero.
    QTest::newRow("sale discount equal to the gross total")
        << 2 << QList<CartLine>{line(coffee, 3, 10), line(cut, 1)} << "60,30"
        << "cash" << false << "";
    // The code 'pending' needs draft.dueDate, while the 'cash' rows pass without one.
    QTest::newRow("pending without a due date")
        << 2 << fine << ""
        << "pending" << false << "Informe a data limite para pagamento pendente.";
    QTest::newRow("pending with a due date") << 2 << fine << ""
                                             << "pending" << true << "";
}

void SalePricingTest::stepBlockers()
{
    QFETCH(int, step);
    QFETCH(QList<CartLine>, cart);
    QFETCH(QString, saleDiscount);
    QFETCH(QString, code);
    QFETCH(bool, dueDate);
    QFETCH(QString, message);
    SaleDraft draft;
    draft.cart = cart;
    draft.saleDiscountText = saleDiscount;
    draft.paymentCode = code;
    if (dueDate)
        draft.dueDate = QDate(2026, 7, 1);
    // Comparing both the text and has_value also catches a blocker that is present but empty.
    const std::optional<QString> blocker = stepBlocker(static_cast<SaleStep>(step), draft);
    QCOMPARE(blocker.value_or(QString()), message);
    QCOMPARE(blocker.has_value(), !message.isEmpty());
}

// Café at 20: the product-specific 50 % promotion beats the all-products 10 % one, though the
// latter was created later, so the line costs 10. addProduct returns no message on success.
// Between two all-products promotions, 'new' (2 days old) beats 'old' (9 days old): 20 less 10 %
// is 18.
void SalePricingTest::namedPromotionBeatsALaterOneForAllProducts()
{
    const Product p = product("p", "Café", 20.0, 5);
    // For all products, created yesterday: 10 %. For P, created a month ago: 50 %.
    const QList<Promotion> promotions{promotion("all", {}, 1, 10),
                                      promotion("named", {"p"}, 30, 50)};
    QList<CartLine> cart;
    QVERIFY(!addProduct(cart, p, promotions, now));
    QCOMPARE(cart.size(), 1);
    QCOMPARE(cart.first().unitPrice, 10.0);
    QVERIFY(isPromotional(cart.first(), promotions, now));

    // Between two for all products, the later one wins; none valid leaves the sale price.
    QCOMPARE(CartLine::ofProduct(p, {promotion("old", {}, 9, 50), promotion("new", {}, 2, 10)}, now)
                 .unitPrice,
             18.0);
    // Both promotions start 30 days before `now`, so 31 days back neither has begun and the sale
    // price of 20 stands.
    QCOMPARE(CartLine::ofProduct(p, promotions, now.addDays(-31)).unitPrice, 20.0);
}

// isPromotional is judged against the promotion list and time passed in, not from a flag on the
// line. The regular line at the full 20 is not marked even while a 50 % promotion is valid.
void SalePricingTest::promotionMarkerNeedsAPromotionAndALowerPrice()
{
    const Product p = product("p", "Café", 20.0, 5);
    const QList<Promotion> promotions{promotion("named", {"p"}, 3, 50)};
    const CartLine promotional = CartLine::ofProduct(p, promotions, now);
    const CartLine regular = CartLine::ofProduct(p, {}, now);
    QVERIFY(isPromotional(promotional, promotions, now));
    // The line kept its price when the promotion ended, but the marker goes.
    QVERIFY(!isPromotional(promotional, {}, now));
    // A promotion that started after the line was made does not change its price or mark it.
    QVERIFY(!isPromotional(regular, promotions, now));
    // A service line is not marked, even with a valid promotion in the list.
    QVERIFY(!isPromotional(line(service("v", "Corte", 5), 1), promotions, now));
}

// addProduct returns the error text, or nothing when it appended a line or raised an existing one
// by one unit.
void SalePricingTest::addingProductsRespectsTheStock()
{
    QList<CartLine> cart;
    const Product empty = product("e", "Açúcar", 5.0, 0);
    QCOMPARE(addProduct(cart, empty, {}, now),
             QStringLiteral("Açúcar sem estoque disponível para venda."));
    QVERIFY(cart.isEmpty());

    const Product coffee = product("p", "Café", 10.0, 2);
    // The second add raises the existing line to 2 instead of appending a new line.
    QVERIFY(!addProduct(cart, coffee, {}, now));
    QVERIFY(!addProduct(cart, coffee, {}, now));
    QCOMPARE(cart.size(), 1);
    QCOMPARE(cart[0].quantity, 2.0);
    // A third unit would exceed stock 2, so the message is returned and the quantity stays 2.
    QCOMPARE(addProduct(cart, coffee, {}, now),
             QStringLiteral("Estoque insuficiente de Café (disponível: 2)."));
    QCOMPARE(cart[0].quantity, 2.0);

    // The line's own product decides; the message tells the stock of the product just read.
    Product reread = coffee;
    reread.currentStock = 2.5;
    // Stock 2,5 still refuses a third unit (3 > 2,5). Fractional stock is printed with three
    // decimals.
    QCOMPARE(addProduct(cart, reread, {}, now),
             QStringLiteral("Estoque insuficiente de Café (disponível: 2,500)."));

    // Services merge the same way but meet no stock limit.
    addService(cart, service("v", "Corte", 30));
    addService(cart, service("v", "Corte", 30));
    QCOMPARE(cart.size(), 2);
    QCOMPARE(cart[1].quantity, 2.0);

    // What the backend receives: one identifier per line, in cart order.
    cart[0].discount = 1.5;
    // Each input here carries exactly one of productId or serviceId, along with the line's
    // quantity and discount.
    const QList<SaleItemInput> inputs = itemInputs(cart);
    QCOMPARE(inputs.size(), 2);
    QCOMPARE(inputs[0].productId, QStringLiteral("p"));
    QVERIFY(!inputs[0].serviceId);
    QCOMPARE(inputs[0].discount, 1.5);
    QCOMPARE(inputs[1].serviceId, QStringLiteral("v"));
    QVERIFY(!inputs[1].productId);
    QCOMPARE(inputs[1].quantity, 2.0);
}

// changeQuantity moves one line by a step. Going up, it stops at the product stock. Going down, a
// line that reaches zero is removed and the later lines move up one index.
void SalePricingTest::quantityStepsStopAtTheStockAndRemoveEmptyLines()
{
    QList<CartLine> cart{line(product("p", "Café", 10.0, 2), 1), line(service("v", "Corte", 5), 1)};
    // addOneHint labels the add control: 'Adicionar' while another unit fits, otherwise the stock
    // ceiling.
    QCOMPARE(addOneHint(cart[0]), QStringLiteral("Adicionar"));
    changeQuantity(cart, 0, +1);
    QCOMPARE(cart[0].quantity, 2.0);
    QVERIFY(!canAddOne(cart[0]));
    QCOMPARE(addOneHint(cart[0]), QStringLiteral("Estoque máximo (2)"));
    changeQuantity(cart, 0, +1);
    QCOMPARE(cart[0].quantity, 2.0);

    // Services have no ceiling.
    for (int i = 0; i < 50; ++i)
        changeQuantity(cart, 1, +1);
    QCOMPARE(cart[1].quantity, 51.0);
    QCOMPARE(addOneHint(cart[1]), QStringLiteral("Adicionar"));

    changeQuantity(cart, 0, -1);
    QCOMPARE(cart[0].quantity, 1.0);
    changeQuantity(cart, 0, -1);
    QCOMPARE(cart.size(), 1);
    QCOMPARE(cart[0].name(), QStringLiteral("Corte"));
}

// editLineDiscount parses pt-BR text into the line discount. Negatives become zero, empty or
// unreadable text keeps the old 4,00, and nothing caps the value against the line amount at this
// point.
void SalePricingTest::lineDiscountReadsPtBrAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("comma decimal") << "2,5" << 2.5;
    QTest::newRow("thousands and decimals") << "1.234,56" << 1234.56;
    QTest::newRow("negative is stored as zero") << "-3" << 0.0;
    QTest::newRow("empty keeps the discount") << "" << 4.0;
    QTest::newRow("unreadable keeps the discount") << "dez" << 4.0;
    QTest::newRow("not capped here") << "999" << 999.0;
}

void SalePricingTest::lineDiscountReadsPtBrAmounts()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    CartLine l = line(product("p", "Café", 10.0, 5), 1, 4.0);
    editLineDiscount(l, typed);
    QCOMPARE(l.discount, stored);
}

// With no payment code chosen, no installments are offered. Selecting 'credit' allows up to 6 and
// keeps a count already in range, while 'credit1', capped at 1, forces the count down to 1.
void SalePricingTest::installmentCountRange()
{
    SaleDraft draft;
    PaymentMethod single = creditMethod();
    single.code = QStringLiteral("credit1");
    single.maxInstallments = 1;
    draft.paymentMethods = {plainMethod(QStringLiteral("cash")), creditMethod(), single};
    QVERIFY(!offersInstallments(draft));

    selectPaymentMethod(draft, QStringLiteral("credit"));
    QVERIFY(offersInstallments(draft));
    QCOMPARE(maxInstallments(draft), 6);
    draft.installmentCount = 4;
    selectPaymentMethod(draft, QStringLiteral("credit"));
    QCOMPARE(draft.installmentCount, 4);

    selectPaymentMethod(draft, QStringLiteral("credit1"));
    QCOMPARE(draft.installmentCount, 1);
    QVERIFY(!offersInstallments(draft));
    QCOMPARE(maxInstallments(draft), 1);

    // A code no loaded method has: no interest, no preview, no choice.
    draft.paymentCode = QStringLiteral("boleto");
    draft.installmentCount = 3;
    draft.cart = mixedCart();
    QVERIFY(!offersInstallments(draft));
    QCOMPARE(customerInterest(draft), 0.0);
    QCOMPARE(sale_pricing::installmentPreview(draft), QString());
}

VENDIMO_TEST_MAIN(SalePricingTest, QCoreApplication)
#include "sale_pricing_test.moc"
