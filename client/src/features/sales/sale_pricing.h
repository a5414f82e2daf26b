#pragma once

#include "features/sales/data/sale_records.h"
#include "shared/models/payment_method.h"
#include "shared/models/product.h"
#include "shared/models/promotion.h"
#include "shared/models/service.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// How a sale under construction is priced and checked before it is sent: one source for the
// sale form, its summary and its PIX card. Nothing here keeps state or calls the backend.
// Amounts are reais, kept unrounded except the interest and the installment amount, and
// computed on the decimal values the user typed and the backend stores, so the client agrees
// with the backend to the cent.
namespace sale_pricing {

// One line of the cart: a product or a service, never both. Its unit price is fixed when the
// line is made; later changes of promotions or of the clock leave it alone.
struct CartLine
{
    std::optional<Product> product;
    std::optional<Service> service;
    double quantity = 1;
    double unitPrice = 0;
    // In reais; not capped here, the items step checks it.
    double discount = 0;

    static CartLine ofProduct(const Product &product, const QList<Promotion> &promotions,
                              const QDateTime &now);
    static CartLine ofService(const Service &service);

    // The product's or the service's name.
    QString name() const;
};

// What the sale form has chosen so far.
struct SaleDraft
{
    QList<CartLine> cart;
    // The active methods loaded with the form.
    QList<PaymentMethod> paymentMethods;
    QString paymentCode = QStringLiteral("cash");
    int installmentCount = 1;
    // As typed, a pt-BR decimal.
    QString saleDiscountText;
    // Required for a pending sale.
    std::optional<QDate> dueDate;
};

// The form's steps, in order.
enum class SaleStep { Customer = 0, Items = 1, Payment = 2, Review = 3 };

// Whether the line shows the promotion marker: a promotion applies to its product at `now`
// and its unit price is below the product's sale price.
bool isPromotional(const CartLine &line, const QList<Promotion> &promotions, const QDateTime &now);

// Adds one of the product (a new line, or one more on its line) unless the stock forbids it;
// the message to show then.
std::optional<QString> addProduct(QList<CartLine> &cart, const Product &product,
                                  const QList<Promotion> &promotions, const QDateTime &now);
// Adds one of the service; services have no stock.
void addService(QList<CartLine> &cart, const Service &service);

// False on a product line already holding the whole stock of its product.
bool canAddOne(const CartLine &line);
// The hint of the line's add-one control.
QString addOneHint(const CartLine &line);
// One step of +1 or -1 on line `index`; a +1 past the stock does nothing, and a line falling
// to 0 leaves the cart.
void changeQuantity(QList<CartLine> &cart, qsizetype index, int step);
// A typed pt-BR amount: negative is stored as 0, empty or unreadable leaves the discount.
void editLineDiscount(CartLine &line, const QString &typed);

// The lines as the backend takes them, in cart order: no price, which the backend sets by the
// same rule.
QList<SaleItemInput> itemInputs(const QList<CartLine> &cart);

// Sum of unit price × quantity.
double grossTotal(const QList<CartLine> &cart);
// Sum of unit price × quantity less each line's discount.
double itemsSubtotal(const QList<CartLine> &cart);
// The typed sale discount; 0 when empty or unreadable.
double saleDiscountValue(const QString &typed);
// Items subtotal less the sale discount, interest not included.
double total(const SaleDraft &draft);

// The first loaded method with the chosen code.
std::optional<PaymentMethod> selectedMethod(const SaleDraft &draft);
// Simple interest on the whole total, rounded to cents, for a credit method paid in more than
// one installment whose customer bears the interest; 0 otherwise.
double customerInterest(const SaleDraft &draft);
// What the customer pays: the total and the interest.
double chargedTotal(const SaleDraft &draft);
// "3x de R$ 34,17 • juros 2,5% • total R$ 102,50"; empty without a method or for one
// installment.
QString installmentPreview(const SaleDraft &draft);

// The first reason the step cannot be left; none when it can.
std::optional<QString> stepBlocker(SaleStep step, const SaleDraft &draft);

// The installment choice exists only for a credit method offering more than one; counts run
// from 1 to its maximum.
bool offersInstallments(const SaleDraft &draft);
int maxInstallments(const SaleDraft &draft);
// Another method starts again at one installment.
void selectPaymentMethod(SaleDraft &draft, const QString &code);

} // namespace sale_pricing
