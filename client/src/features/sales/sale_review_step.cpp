/*
 * Builds the review step as a column of cards rebuilt from the shared SaleFormState on each
 * refresh(): customer, items with totals, payment, a PIX card only for the PIX method, and a note
 * only when one was typed. Every amount comes from sale_pricing on the current draft, so the
 * review shows the figures the pricing rules compute. pixView() and totalRows() report nothing
 * until refresh() has run, and each run deletes the previous cards, so pointers into them hold
 * only until the next refresh.
 */
#include "features/sales/sale_review_step.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/sales/sale_form_state.h"
#include "features/sales/sale_payment_step.h"
#include "shared/utils/formats.h"
#include "shared/widgets/card.h"
#include "shared/widgets/pix_qr_view.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int iconSize = 24;
constexpr int pixSide = 200;

// Makes an outlined card and hands its own vertical layout back through lines, so callers can fill
// the card without looking the layout up again.
Card *newCard(QWidget *parent, QVBoxLayout **lines)
{
    auto *card = new Card(Card::Variant::Outlined, parent);
    *lines = new QVBoxLayout(card);
    (*lines)->setContentsMargins(16, 12, 16, 12);
    (*lines)->setSpacing(4);
    return card;
}

// A card with an icon, a title and the line under it.
Card *titledCard(const QString &icon, const QString &title, const QString &text, QWidget *parent)
{
    QVBoxLayout *lines = nullptr;
    Card *card = newCard(parent, &lines);
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(sale_form::iconLabel(icon, iconSize, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeTextLabel(title, TextStyle::TitleSmall, QColor(AppColors::onSurface),
                                   LabelFlag::WordWrap, card));
    if (!text.isEmpty()) {
        texts->addWidget(makeTextLabel(text, TextStyle::BodyMedium,
                                       QColor(AppColors::onSurfaceVariant), LabelFlag::WordWrap,
                                       card));
    }
    row->addLayout(texts, 1);
    lines->addLayout(row);
    return card;
}

// A one-pixel rule in the outline colour. One goes under each cart line, so the last one also
// separates the lines from the totals.
QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    fillBackground(line, QColor(AppColors::outlineVariant));
    return line;
}

} // namespace

SaleReviewStep::SaleReviewStep(SaleFormState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
}

void SaleReviewStep::refresh()
{
    // Deleting item->widget() frees a card with all its children. Stretch items have no widget, so
    // for them only the layout item is freed.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Both pointed into cards that were just deleted. Clearing them keeps pixView() and
    // totalRows() away from freed widgets until the new cards set them again.
    m_pix = nullptr;
    m_itemsCard = nullptr;
    addCustomerCard();
    addItemsCard();
    addPaymentCard();
    if (m_state.draft.paymentCode == QLatin1String("pix"))
        addPixCard();
    addNoteCard();
    m_column->addWidget(makeTextLabel(QStringLiteral("A venda será registrada ao concluir."),
                                      TextStyle::BodySmall, QColor(AppColors::onSurfaceVariant), {},
                                      this));
    // The trailing stretch keeps the cards at the top when the step is taller than its content.
    m_column->addStretch(1);
}

void SaleReviewStep::addCustomerCard()
{
    const QString name
        = m_state.customer ? m_state.customer->name : QStringLiteral("Consumidor final");
    m_column->addWidget(
        titledCard(QStringLiteral("person"), QStringLiteral("Cliente"), name, this));
}

void SaleReviewStep::addItemsCard()
{
    QVBoxLayout *lines = nullptr;
    Card *card = newCard(this, &lines);
    m_itemsCard = card;
    lines->setSpacing(6);
    for (const sale_pricing::CartLine &line : std::as_const(m_state.draft.cart)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(sale_form::iconLabel(line.service ? QStringLiteral("build")
                                                         : QStringLiteral("inventory_2"),
                                            iconSize, card),
                       0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(makeTextLabel(line.name(), TextStyle::BodyLarge,
                                       QColor(AppColors::onSurface), LabelFlag::WordWrap, card));
        QString detail
            = QStringLiteral("%1 × %2").arg(formatQty(line.quantity), formatMoney(line.unitPrice));
        if (line.discount > 0)
            detail += QStringLiteral(" • desc. ") + formatMoney(line.discount);
        texts->addWidget(makeTextLabel(detail, TextStyle::BodySmall,
                                       QColor(AppColors::onSurfaceVariant), {}, card));
        row->addLayout(texts, 1);
        // The line's amount is itemsSubtotal of a one-line cart, so it follows the same rule as
        // the totals: 2 × 10,00 with a 3,00 discount shows 17,00.
        row->addWidget(makeTextLabel(formatMoney(sale_pricing::itemsSubtotal({line})),
                                     TextStyle::BodyLarge, QColor(AppColors::onSurface), {}, card),
                       0, Qt::AlignTop);
        lines->addLayout(row);
        lines->addWidget(divider(card));
    }
    const sale_pricing::SaleDraft &draft = m_state.draft;
    const double interest = sale_pricing::customerInterest(draft);
    // The sale discount row is added even when the discount is 0; it then shows "-" before a zero
    // amount.
    lines->addWidget(saleSummaryLine(
        QStringLiteral("Desconto da venda"),
        QStringLiteral("-") + formatMoney(sale_pricing::saleDiscountValue(draft.saleDiscountText)),
        false, card));
    // With interest, the card shows the total before interest and the interest for the chosen
    // installment count, and the last row is renamed. Without interest only one total appears.
    if (interest > 0) {
        lines->addWidget(saleSummaryLine(QStringLiteral("Valor"),
                                         formatMoney(sale_pricing::total(draft)), false, card));
        lines->addWidget(saleSummaryLine(QStringLiteral("Juros (%1x)").arg(draft.installmentCount),
                                         QStringLiteral("+") + formatMoney(interest), false, card));
    }
    // chargedTotal is the total plus the interest, so 100,00 with 2,50 of interest ends at 102,50.
    lines->addWidget(
        saleSummaryLine(interest > 0 ? QStringLiteral("Total a cobrar") : QStringLiteral("Total"),
                        formatMoney(sale_pricing::chargedTotal(draft)), true, card));
    m_column->addWidget(card);
}

QList<QPair<QString, QString>> SaleReviewStep::totalRows() const
{
    QList<QPair<QString, QString>> rows;
    // Empty until refresh() has built the items card.
    if (!m_itemsCard)
        return rows;
    // A summary row is any descendant of the items card that has an accessible name and holds a
    // QLabel whose object name is "amount". The pair keeps that label's text as displayed, so the
    // summary repeats the review's own formatting.
    for (const QWidget *line : m_itemsCard->findChildren<QWidget *>()) {
        if (line->accessibleName().isEmpty())
            continue;
        const auto *amount = line->findChild<QLabel *>(QStringLiteral("amount"));
        if (amount)
            rows.append({line->accessibleName(), amount->text()});
    }
    return rows;
}

void SaleReviewStep::addPaymentCard()
{
    // The title and the detail both come from the sale_form helpers, so the review words the
    // payment the same way they do.
    m_column->addWidget(titledCard(QStringLiteral("payments"),
                                   sale_form::paymentLabel(m_state.draft),
                                   sale_form::paymentDetail(m_state.draft), this));
}

void SaleReviewStep::addPixCard()
{
    const QString payload = sale_form::pixPayload(m_state);
    // Without a payload, the card only asks for the PIX key to be registered and m_pix stays null,
    // so pixView() reports no code.
    if (payload.isEmpty()) {
        m_column->addWidget(titledCard(
            QStringLiteral("qr_code_2"), QStringLiteral("QR Code PIX"),
            QStringLiteral("Cadastre a chave PIX em Meios de pagamento para gerar o QR."), this));
        return;
    }
    QVBoxLayout *lines = nullptr;
    Card *card = newCard(this, &lines);
    lines->setSpacing(8);
    lines->addWidget(makeTextLabel(QStringLiteral("QR Code PIX"), TextStyle::TitleSmall,
                                   QColor(AppColors::onSurface), LabelFlag::Centred, card));
    lines->addWidget(makeTextLabel(formatMoney(sale_pricing::chargedTotal(m_state.draft)),
                                   TextStyle::HeadlineSmall, QColor(AppColors::onSurface),
                                   LabelFlag::Centred, card));
    m_pix = new PixQrView(payload, pixSide, card);
    lines->addWidget(m_pix, 0, Qt::AlignHCenter);
    lines->addWidget(makeTextLabel(QStringLiteral("Aponte a câmera do banco para pagar."),
                                   TextStyle::BodySmall, QColor(AppColors::onSurfaceVariant),
                                   LabelFlag::Centred, card));
    m_column->addWidget(card);
}

void SaleReviewStep::addNoteCard()
{
    // Trimming first means a note of only spaces or line breaks adds no card.
    const QString note = m_state.note.trimmed();
    if (!note.isEmpty())
        m_column->addWidget(
            titledCard(QStringLiteral("notes"), QStringLiteral("Observação"), note, this));
}
