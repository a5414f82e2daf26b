/*
 * Derives the review's payment texts and the PIX payload from the shared draft, and builds the
 * glyph labels beside the steps' lines and cards.
 */
#include "features/sales/sale_form_state.h"

#include "app/theme/app_colors.h"
#include "app/theme/material_icon.h"
#include "features/sales/pix_payload.h"
#include "shared/utils/formats.h"

#include <QLabel>

namespace sale_form {

namespace {

const QString pendingCode = QStringLiteral("pending");

} // namespace

QString paymentLabel(const sale_pricing::SaleDraft &draft)
{
    // A matching method's label wins even for the pending code.
    if (const std::optional<PaymentMethod> method = sale_pricing::selectedMethod(draft))
        return method->label;
    if (draft.paymentCode == pendingCode)
        return QStringLiteral("Pagamento pendente");
    return draft.paymentCode;
}

QString paymentDetail(const sale_pricing::SaleDraft &draft)
{
    const std::optional<PaymentMethod> method = sale_pricing::selectedMethod(draft);
    QStringList parts;
    // "À vista" unless the method is credit with two or more installments; e.g. credit with 3
    // gives "3x".
    if (!method || !method->isCredit || draft.installmentCount < 2)
        parts << QStringLiteral("À vista");
    else
        parts << QStringLiteral("%1x").arg(draft.installmentCount);
    // Added only for a pending sale that has a due date.
    if (draft.paymentCode == pendingCode && draft.dueDate)
        parts << QStringLiteral("Vence em ") + formatDate(draft.dueDate);
    const QString preview = sale_pricing::installmentPreview(draft);
    if (!preview.isEmpty())
        parts << preview;
    return parts.join(QStringLiteral(" • "));
}

QString pixPayload(const SaleFormState &state)
{
    const std::optional<PaymentMethod> method = sale_pricing::selectedMethod(state.draft);
    // No method, no key, or a blank key gives an empty payload and no PIX code.
    const QString key = method ? method->pixKey.value_or(QString()).trimmed() : QString();
    if (key.isEmpty())
        return {};
    // The amount is the charged total; the city is a fixed literal and the receiving name comes
    // from the state.
    return buildPixPayload(sale_pricing::chargedTotal(state.draft), key,
                           QStringLiteral("SAO PAULO"), state.merchantName);
}

QLabel *iconLabel(const QString &name, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // parent is dereferenced for its pixel ratio, so it must not be null.
    label->setPixmap(MaterialIcon::pixmap(name, QColor(AppColors::onSurfaceVariant), size,
                                          parent->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

} // namespace sale_form
