#pragma once

#include "features/sales/data/sale_records.h"
#include "features/sales/sale_pricing.h"
#include "shared/models/product.h"
#include "shared/models/promotion.h"
#include "shared/models/service.h"

#include <QList>
#include <QString>

class QLabel;
class QWidget;

#include <optional>

// What the sale form loaded and what the person chose so far, shared by its four steps: each
// step edits it and draws itself from it, so the totals of every step read one draft.
struct SaleFormState
{
    QList<Product> products;
    QList<Service> services;
    QList<SaleCustomer> customers;
    QList<Promotion> promotions;
    sale_pricing::SaleDraft draft;
    // None sells to the anonymous final consumer.
    std::optional<SaleCustomer> customer;
    QString note;
    // The receiving name of the PIX code: the organization's, or the program's without one.
    QString merchantName;

    SaleFormState() { draft.saleDiscountText = QStringLiteral("0,00"); }
};

namespace sale_form {

// The chosen method's label; "Pagamento pendente" for a pending sale without such a method;
// otherwise the code itself.
QString paymentLabel(const sale_pricing::SaleDraft &draft);

// The review's second line of the payment card: "À vista" or "{n}x", the due date of a pending
// sale and the installment preview, joined by " • ".
QString paymentDetail(const sale_pricing::SaleDraft &draft);

// The payload of the review's PIX card; empty while the chosen method has no PIX key.
QString pixPayload(const SaleFormState &state);

// The glyph beside a line or a card of the form's steps (a box, a tool, a person...).
QLabel *iconLabel(const QString &name, int size, QWidget *parent);

} // namespace sale_form
