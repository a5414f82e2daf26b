/*
 * Builds the payment step of the sale form and keeps it in step with the shared SaleFormState.
 * Each control writes its raw value into m_state.draft (or m_state.note) and emits changed, and
 * showChoices then redraws every dependent control from the draft. The arithmetic is left to
 * sale_pricing; this code only shows its results. refresh is the entry point after payment methods
 * load or the cart changes, and showChoices always ends in showSummary, so the summary card always
 * matches the draft.
 */
#include "features/sales/sale_payment_step.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/sales/sale_form_state.h"
#include "shared/utils/formats.h"
#include "shared/widgets/card.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The same code text that sale_pricing uses to require a due date before a pending sale can go on.
const QString pendingCode = QStringLiteral("pending");
// The latest due date: 1825 days (157 680 000 s) from now.
constexpr qint64 latestDueSeconds = 157680000;

} // namespace

// The label takes the stretch and the amount keeps its natural width on the right; the accessible
// name is the label alone, so screen readers announce the line by what it is.
QWidget *saleSummaryLine(const QString &label, const QString &amount, bool strong, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    const QColor colour(AppColors::onSurface);
    row->addWidget(makeTextLabel(label, strong ? TextStyle::TitleMedium : TextStyle::BodyMedium,
                                 colour, {}, line),
                   1, Qt::AlignVCenter);
    QLabel *value = makeTextLabel(amount, strong ? TextStyle::HeadlineSmall : TextStyle::BodyMedium,
                                  colour, {}, line);
    // A fixed object name lets the amount label be looked up by name, whatever amount it shows.
    value->setObjectName(QStringLiteral("amount"));
    if (strong) {
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
    }
    row->addWidget(value, 0, Qt::AlignVCenter);
    line->setAccessibleName(label);
    return line;
}

SalePaymentStep::SalePaymentStep(SaleFormState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The field is seeded from the draft's text, so coming back to this step shows what was typed;
    // the raw text is stored and sale_pricing parses it each time a value is needed.
    m_discount = new TextField(QStringLiteral("Desconto da venda (R$)"), this);
    m_discount->setPrefixText(QStringLiteral("R$ "));
    m_discount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_discount->setText(m_state.draft.saleDiscountText);
    connect(m_discount, &TextField::textChanged, this, [this](const QString &text) {
        m_state.draft.saleDiscountText = text;
        showChoices();
        emit changed();
    });
    column->addWidget(m_discount);

    m_method = new DropdownField(QStringLiteral("Forma de pagamento"), this);
    connect(m_method, &DropdownField::activated, this,
            [this](int index) { choosePaymentCode(m_method->itemData(index).toString()); });
    column->addWidget(m_method);

    // Entries are "1x", "2x" and so on in order, so the index maps straight to a count: index 2
    // means 3 installments.
    m_installments = new DropdownField(QStringLiteral("Parcelas"), this);
    connect(m_installments, &DropdownField::activated, this, [this](int index) {
        m_state.draft.installmentCount = index + 1;
        showChoices();
        emit changed();
    });
    column->addWidget(m_installments);
    m_preview
        = makeTextLabel(QString(), TextStyle::BodyMedium, QColor(AppColors::primary), {}, this);
    column->addWidget(m_preview);

    // The filter goes on both the field and its line edit, since clicks and keys can reach either
    // one.
    m_dueDate = new TextField(QStringLiteral("Data limite *"), this);
    m_dueDate->setChoiceMode(true);
    m_dueDate->setLeadingIconName(QStringLiteral("calendar_today"));
    m_dueDate->setToolTip(QStringLiteral("Escolher a data (Enter)"));
    m_dueDate->installEventFilter(this);
    m_dueDate->lineEdit()->installEventFilter(this);
    column->addWidget(m_dueDate);

    // The note only goes to the state; it changes no amount, so nothing is redrawn and changed is
    // not emitted.
    m_note = new TextField(QStringLiteral("Observação"), this);
    m_note->setLineCount(2);
    connect(m_note, &TextField::textChanged, this,
            [this](const QString &text) { m_state.note = text; });
    column->addWidget(m_note);

    m_summary = new Card(Card::Variant::Filled, this);
    m_summaryLayout = new QVBoxLayout(m_summary);
    m_summaryLayout->setContentsMargins(16, 12, 16, 12);
    m_summaryLayout->setSpacing(2);
    column->addWidget(m_summary);
    column->addStretch(1);
}

void SalePaymentStep::refresh()
{
    // The list is rebuilt from the loaded methods, and a pending entry is appended last when the
    // loaded methods have none, so a pending sale can always be chosen. If the draft's code is not
    // listed, findData gives -1 and nothing is selected.
    m_method->clear();
    bool pendingListed = false;
    for (const PaymentMethod &method : std::as_const(m_state.draft.paymentMethods)) {
        m_method->addItem(method.label, method.code);
        pendingListed = pendingListed || method.code == pendingCode;
    }
    if (!pendingListed)
        m_method->addItem(QStringLiteral("Pagamento pendente"), pendingCode);
    m_method->setCurrentIndex(m_method->findData(m_state.draft.paymentCode));
    // Written only when the texts differ, so an unchanged field is left as the user left it.
    if (m_discount->text() != m_state.draft.saleDiscountText)
        m_discount->setText(m_state.draft.saleDiscountText);
    showChoices();
}

void SalePaymentStep::choosePaymentCode(const QString &code)
{
    // An entry without a code counts as pending. The count goes back to 1 on every choice, even
    // when the code is the same, and a due date is dropped for any method but pending, so a stale
    // date cannot travel with a card sale.
    const QString chosen = code.isEmpty() ? pendingCode : code;
    sale_pricing::selectPaymentMethod(m_state.draft, chosen);
    m_state.draft.installmentCount = 1;
    if (chosen != pendingCode)
        m_state.draft.dueDate.reset();
    m_method->setCurrentIndex(m_method->findData(chosen));
    showChoices();
    emit changed();
}

void SalePaymentStep::showChoices()
{
    const sale_pricing::SaleDraft &draft = m_state.draft;
    const bool installments = sale_pricing::offersInstallments(draft);
    m_installments->setVisible(installments);
    if (installments) {
        const int most = sale_pricing::maxInstallments(draft);
        // Rebuilt only when the method's maximum changes; for a maximum of 4 the entries are 1x (à
        // vista), 2x, 3x and 4x, and the draft's count picks index count - 1.
        if (m_installments->count() != most) {
            m_installments->clear();
            m_installments->addItem(QStringLiteral("1x (à vista)"), 1);
            for (int count = 2; count <= most; ++count)
                m_installments->addItem(QStringLiteral("%1x").arg(count), count);
        }
        m_installments->setCurrentIndex(draft.installmentCount - 1);
    }
    const QString preview = sale_pricing::installmentPreview(draft);
    m_preview->setText(preview);
    // The preview shows only for an actual split into two or more installments.
    m_preview->setVisible(installments && draft.installmentCount > 1 && !preview.isEmpty());

    m_dueDate->setVisible(draft.paymentCode == pendingCode);
    m_dueDate->setText(draft.dueDate ? formatDate(draft.dueDate)
                                     : QStringLiteral("Selecione a data de vencimento"));
    // Puts the cursor at the start so a long date or placeholder shows from its first character.
    m_dueDate->lineEdit()->setCursorPosition(0);
    showSummary();
}

void SalePaymentStep::showSummary()
{
    // The card is emptied and rebuilt on every call; both the widget and its layout item are
    // deleted.
    while (QLayoutItem *item = m_summaryLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const sale_pricing::SaleDraft &draft = m_state.draft;
    const double discount = sale_pricing::saleDiscountValue(draft.saleDiscountText);
    const double interest = sale_pricing::customerInterest(draft);
    // With a subtotal of 100, a sale discount of 10 and 3 installments carrying interest of 1.80,
    // the lines read: items subtotal 100, discount -10, value 90, interest (3x) +1.80, and the
    // strong "Total a cobrar" 91.80. Without discount or interest only the strong total is shown.
    if (discount > 0) {
        m_summaryLayout->addWidget(saleSummaryLine(
            QStringLiteral("Subtotal dos itens"),
            formatMoney(sale_pricing::itemsSubtotal(draft.cart)), false, m_summary));
        m_summaryLayout->addWidget(saleSummaryLine(QStringLiteral("Desconto da venda"),
                                                   QStringLiteral("-") + formatMoney(discount),
                                                   false, m_summary));
    }
    if (interest > 0) {
        m_summaryLayout->addWidget(saleSummaryLine(
            QStringLiteral("Valor"), formatMoney(sale_pricing::total(draft)), false, m_summary));
        m_summaryLayout->addWidget(
            saleSummaryLine(QStringLiteral("Juros (%1x)").arg(draft.installmentCount),
                            QStringLiteral("+") + formatMoney(interest), false, m_summary));
    }
    m_summaryLayout->addWidget(
        saleSummaryLine(interest > 0 ? QStringLiteral("Total a cobrar") : QStringLiteral("Total"),
                        formatMoney(sale_pricing::chargedTotal(draft)), true, m_summary));
}

bool SalePaymentStep::eventFilter(QObject *watched, QEvent *event)
{
    // A mouse release, Space, Return or Enter on the due date field opens the picker and is
    // consumed, so that Enter does not also reach the form; every other event passes on.
    if (watched == m_dueDate || watched == m_dueDate->lineEdit()) {
        const auto *key
            = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event) : nullptr;
        const bool opens = event->type() == QEvent::MouseButtonRelease
                           || (key
                               && (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return
                                   || key->key() == Qt::Key_Enter));
        if (opens) {
            // The coroutine is started and not awaited; it keeps running once the dialog suspends
            // it.
            pickDueDate();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<void> SalePaymentStep::pickDueDate()
{
    // A second request while the dialog is open is ignored.
    if (m_picking)
        co_return;
    // The step may be destroyed while the dialog is open, so after resuming no member is touched
    // unless the guard still points at it.
    QPointer<SalePaymentStep> self(this);
    m_picking = true;
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    // Dates can be picked from today up to roughly five years ahead; the dialog opens on the
    // current due date, or on today when there is none.
    const QDate latest = now.addSecs(latestDueSeconds).date();
    const QDate initial = m_state.draft.dueDate.value_or(today);
    const std::optional<QDate> picked
        = co_await DatePickerDialog::pick(this, initial, today, latest);
    if (!self)
        co_return;
    m_picking = false;
    // A cancelled dialog leaves the due date as it was.
    if (!picked)
        co_return;
    m_state.draft.dueDate = *picked;
    showChoices();
    emit changed();
}
