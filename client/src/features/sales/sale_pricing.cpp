/*
 * Prices a sale draft: builds and edits cart lines, sums them, takes off the sale discount, adds
 * the installment interest the customer pays, and tells which form step is blocked and why.
 * Amounts are kept as doubles, but sums, differences and comparisons are redone on ExactDecimal
 * values whenever every operand converts, falling back to plain double arithmetic when one does
 * not. total feeds customerInterest, chargedTotal and installmentPreview, and selectedMethod looks
 * the method up by the draft's code on every call, so changing the code is all it takes to switch
 * methods.
 */
#include "features/sales/sale_pricing.h"

#include "shared/utils/exact_money.h"
#include "shared/utils/formats.h"

#include <QLocale>

#include <cmath>

namespace sale_pricing {

namespace {

// The same pending code the payment step lists.
constexpr QLatin1String pendingCode("pending");

// Unit price × quantity, less the discount when asked, on the decimal values; none when a
// value is beyond any amount of money, and the caller then takes the binary result.
std::optional<ExactDecimal> exactLineAmount(const CartLine &line, bool lessDiscount)
{
    const std::optional<ExactDecimal> price = ExactDecimal::fromDouble(line.unitPrice);
    const std::optional<ExactDecimal> quantity = ExactDecimal::fromDouble(line.quantity);
    const std::optional<ExactDecimal> discount = ExactDecimal::fromDouble(line.discount);
    if (!price || !quantity || !discount)
        return std::nullopt;
    const ExactDecimal gross = *price * *quantity;
    return lessDiscount ? gross - *discount : gross;
}

// The double sum is kept in step the whole time, so a single line that will not convert makes the
// whole result the double sum rather than a mix of the two.
double lineAmountSum(const QList<CartLine> &cart, bool lessDiscounts)
{
    ExactDecimal exactSum = ExactDecimal::fromInteger(0);
    double binarySum = 0;
    bool exact = true;
    for (const CartLine &line : cart) {
        binarySum += line.unitPrice * line.quantity - (lessDiscounts ? line.discount : 0.0);
        const std::optional<ExactDecimal> amount = exactLineAmount(line, lessDiscounts);
        if (amount)
            exactSum = exactSum + *amount;
        else
            exact = false;
    }
    return exact ? exactSum.toDouble() : binarySum;
}

// a > b on the decimal values, or on the doubles beyond money.
bool exceeds(double a, double b)
{
    const std::optional<ExactDecimal> exactA = ExactDecimal::fromDouble(a);
    const std::optional<ExactDecimal> exactB = ExactDecimal::fromDouble(b);
    if (!exactA || !exactB)
        return a > b;
    return *exactA > *exactB;
}

// Compares the discount with the line's amount before any discount, so a discount equal to price ×
// quantity is still allowed.
bool discountExceedsLine(const CartLine &line)
{
    const std::optional<ExactDecimal> gross = exactLineAmount(line, false);
    const std::optional<ExactDecimal> discount = ExactDecimal::fromDouble(line.discount);
    if (!gross || !discount)
        return line.discount > line.unitPrice * line.quantity;
    return *discount > *gross;
}

// The first line whose product has this id, or -1; service lines never match.
qsizetype indexOfProduct(const QList<CartLine> &cart, const QString &productId)
{
    for (qsizetype i = 0; i < cart.size(); ++i) {
        if (cart[i].product && cart[i].product->id == productId)
            return i;
    }
    return -1;
}

qsizetype indexOfService(const QList<CartLine> &cart, const QString &serviceId)
{
    for (qsizetype i = 0; i < cart.size(); ++i) {
        if (cart[i].service && cart[i].service->id == serviceId)
            return i;
    }
    return -1;
}

// 2 is written "2", 2.49 "2,49": the shortest text that reads back as the rate.
QString rateText(double rate)
{
    return QString::number(rate, 'g', QLocale::FloatingPointShortest)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// The interest rate the customer pays for the draft's count; 0 when the store bears it.
double chargedRate(const PaymentMethod &method, int installments)
{
    if (method.interestAbsorbedByStore)
        return 0;
    return method.rateFor(installments);
}

} // namespace

// The unit price is the product's effective price under the promotions running at `now`, fixed at
// the moment the line is made.
CartLine CartLine::ofProduct(const Product &product, const QList<Promotion> &promotions,
                             const QDateTime &now)
{
    CartLine line;
    line.product = product;
    line.unitPrice = effectiveSalePrice(product, promotions, now);
    return line;
}

CartLine CartLine::ofService(const Service &service)
{
    CartLine line;
    line.service = service;
    line.unitPrice = service.salePrice;
    return line;
}

// A service's name takes precedence; a line with neither product nor service has an empty name.
QString CartLine::name() const
{
    if (service)
        return service->name;
    return product ? product->name : QString();
}

// A product line counts as promotional only when a promotion applies now and the regular price is
// above the price charged, so a promotion that lowers nothing does not count.
bool isPromotional(const CartLine &line, const QList<Promotion> &promotions, const QDateTime &now)
{
    if (!line.product)
        return false;
    return bestPromotionFor(promotions, line.product->id, now).has_value()
           && exceeds(line.product->salePrice, line.unitPrice);
}

// One line per product: adding it again raises the quantity by one instead of appending. With 2 in
// stock and 2 in the cart the add is refused with the stock in the message; a product with no
// stock is never added. No text means success.
std::optional<QString> addProduct(QList<CartLine> &cart, const Product &product,
                                  const QList<Promotion> &promotions, const QDateTime &now)
{
    const qsizetype existing = indexOfProduct(cart, product.id);
    if (existing >= 0) {
        CartLine &line = cart[existing];
        if (line.quantity < line.product->currentStock) {
            line.quantity += 1;
            return std::nullopt;
        }
        return QStringLiteral("Estoque insuficiente de %1 (disponível: %2).")
            .arg(product.name, formatQty(product.currentStock));
    }
    if (product.currentStock > 0) {
        cart.append(CartLine::ofProduct(product, promotions, now));
        return std::nullopt;
    }
    return QStringLiteral("%1 sem estoque disponível para venda.").arg(product.name);
}

// Services have no stock, so adding one is never refused.
void addService(QList<CartLine> &cart, const Service &service)
{
    const qsizetype existing = indexOfService(cart, service.id);
    if (existing >= 0)
        cart[existing].quantity += 1;
    else
        cart.append(CartLine::ofService(service));
}

// Only product lines are limited; service lines can always grow.
bool canAddOne(const CartLine &line)
{
    return !line.product || line.quantity < line.product->currentStock;
}

QString addOneHint(const CartLine &line)
{
    if (canAddOne(line))
        return QStringLiteral("Adicionar");
    return QStringLiteral("Estoque máximo (%1)").arg(formatQty(line.product->currentStock));
}

// An index out of range is ignored and a rise is refused at the stock limit. A line that falls to
// zero or below is removed, so every later line's index drops by one: quantity 1 with step -1
// removes the line.
void changeQuantity(QList<CartLine> &cart, qsizetype index, int step)
{
    if (index < 0 || index >= cart.size())
        return;
    CartLine &line = cart[index];
    if (step > 0 && !canAddOne(line))
        return;
    line.quantity += step;
    if (line.quantity <= 0)
        cart.removeAt(index);
}

// Text that does not parse leaves the discount as it was, and a negative value is stored as 0.
// Nothing caps it here; stepBlocker refuses a discount above the line's amount.
void editLineDiscount(CartLine &line, const QString &typed)
{
    const std::optional<double> value = parseDecimalPt(typed);
    if (!value)
        return;
    line.discount = *value < 0 ? 0.0 : *value;
}

// A line sends its service id when it has a service, otherwise its product id, never both.
QList<SaleItemInput> itemInputs(const QList<CartLine> &cart)
{
    QList<SaleItemInput> inputs;
    inputs.reserve(cart.size());
    for (const CartLine &line : cart) {
        SaleItemInput input;
        if (line.service)
            input.serviceId = line.service->id;
        else if (line.product)
            input.productId = line.product->id;
        input.quantity = line.quantity;
        input.discount = line.discount;
        inputs.append(input);
    }
    return inputs;
}

// Before line discounts; stepBlocker checks the sale discount against this amount.
double grossTotal(const QList<CartLine> &cart)
{
    return lineAmountSum(cart, false);
}

double itemsSubtotal(const QList<CartLine> &cart)
{
    return lineAmountSum(cart, true);
}

// Text that does not parse counts as no discount.
double saleDiscountValue(const QString &typed)
{
    return parseDecimalPt(typed).value_or(0.0);
}

double total(const SaleDraft &draft)
{
    const double subtotal = itemsSubtotal(draft.cart);
    const double discount = saleDiscountValue(draft.saleDiscountText);
    const std::optional<ExactDecimal> exactSubtotal = ExactDecimal::fromDouble(subtotal);
    const std::optional<ExactDecimal> exactDiscount = ExactDecimal::fromDouble(discount);
    if (!exactSubtotal || !exactDiscount)
        return subtotal - discount;
    return (*exactSubtotal - *exactDiscount).toDouble();
}

std::optional<PaymentMethod> selectedMethod(const SaleDraft &draft)
{
    for (const PaymentMethod &method : draft.paymentMethods) {
        if (method.code == draft.paymentCode)
            return method;
    }
    return std::nullopt;
}

// Interest is only for a credit method with more than one installment and a positive rate charged
// to the customer, taken as that percentage of the total after all discounts.
double customerInterest(const SaleDraft &draft)
{
    const std::optional<PaymentMethod> method = selectedMethod(draft);
    if (!method || !method->isCredit || draft.installmentCount <= 1)
        return 0;
    const double rate = chargedRate(*method, draft.installmentCount);
    if (rate <= 0)
        return 0;
    return percentOf(total(draft), rate);
}

double chargedTotal(const SaleDraft &draft)
{
    const double base = total(draft);
    const double interest = customerInterest(draft);
    const std::optional<ExactDecimal> exactBase = ExactDecimal::fromDouble(base);
    const std::optional<ExactDecimal> exactInterest = ExactDecimal::fromDouble(interest);
    if (!exactBase || !exactInterest)
        return base + interest;
    return (*exactBase + *exactInterest).toDouble();
}

// Shown for any method once the count is above 1, not only for credit methods. With a total of 100
// and 3 installments at 2.5 %, the financed amount is 102.5 and each installment is 102.5 / 3
// rounded to 34.17; the rate is mentioned only when it is above zero.
QString installmentPreview(const SaleDraft &draft)
{
    const std::optional<PaymentMethod> method = selectedMethod(draft);
    const int count = draft.installmentCount;
    if (!method || count <= 1)
        return QString();
    const double base = total(draft);
    const double rate = chargedRate(*method, count);
    // The financed total stays unrounded; only the installment is rounded, on the decimal
    // value (100 × 1.025 is 102.5, not the double just below it).
    double financed = base * (1 + rate / 100);
    double installment = roundToCents(financed / count);
    const std::optional<ExactDecimal> exactBase = ExactDecimal::fromDouble(base);
    const std::optional<ExactDecimal> exactRate = ExactDecimal::fromDouble(rate);
    if (exactBase && exactRate) {
        // (100 + rate) times the base with two decimal places shifted off, so 100 at 2.5 gives
        // 102.5 exactly, and the share per installment is rounded in whole cents.
        const ExactDecimal exactFinanced
            = (*exactBase * (ExactDecimal::fromInteger(100) + *exactRate)).shiftedRight(2);
        financed = exactFinanced.toDouble();
        installment = static_cast<double>(exactFinanced.roundedCentsOfShare(count)) / 100.0;
    }
    QString text = QStringLiteral("%1x de %2").arg(count).arg(formatMoney(installment));
    if (rate > 0)
        text += QStringLiteral(" • juros %1%").arg(rateText(rate));
    return text + QStringLiteral(" • total %1").arg(formatMoney(financed));
}

// The first problem found is returned as its message, and none means the step may be left. On the
// items step the lines are checked in cart order, so the first offending line is the one named;
// the payment step checks the sale discount against the items' amount before line discounts, then
// requires a due date for a pending sale.
std::optional<QString> stepBlocker(SaleStep step, const SaleDraft &draft)
{
    switch (step) {
    case SaleStep::Customer:
    case SaleStep::Review:
        return std::nullopt;
    case SaleStep::Items:
        if (draft.cart.isEmpty())
            return QStringLiteral("Adicione pelo menos um produto ou serviço.");
        for (const CartLine &line : draft.cart) {
            if (line.product && line.quantity > line.product->currentStock)
                return QStringLiteral("Estoque insuficiente para %1.").arg(line.name());
            if (line.discount < 0 || discountExceedsLine(line))
                return QStringLiteral("Desconto inválido para %1.").arg(line.name());
        }
        return std::nullopt;
    case SaleStep::Payment: {
        const double discount = saleDiscountValue(draft.saleDiscountText);
        if (discount < 0 || exceeds(discount, grossTotal(draft.cart)))
            return QStringLiteral("Desconto da venda inválido.");
        if (draft.paymentCode == pendingCode && !draft.dueDate)
            return QStringLiteral("Informe a data limite para pagamento pendente.");
        return std::nullopt;
    }
    }
    // Reached only for a step value outside the four handled.
    return std::nullopt;
}

bool offersInstallments(const SaleDraft &draft)
{
    const std::optional<PaymentMethod> method = selectedMethod(draft);
    // A credit method whose maximum is 1 shows no installment list.
    return method && method->isCredit && method->maxInstallments > 1;
}

int maxInstallments(const SaleDraft &draft)
{
    const std::optional<PaymentMethod> method = selectedMethod(draft);
    // Never below 1, even with no method selected or a method whose maximum is 0.
    return method ? std::max(1, method->maxInstallments) : 1;
}

void selectPaymentMethod(SaleDraft &draft, const QString &code)
{
    // The count is reset only when the code actually changes.
    if (code != draft.paymentCode)
        draft.installmentCount = 1;
    draft.paymentCode = code;
}

} // namespace sale_pricing
