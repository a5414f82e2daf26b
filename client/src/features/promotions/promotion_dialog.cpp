/*
 * Builds the promotion form: a name, a discount given as an amount or a percentage chosen on a
 * segmented button, an unlimited-validity switch, start and end dates picked in a date dialog, and
 * either all products or a set picked in ProductMultiSelect. The constructor lays the fields out
 * inside a scroll area and fills them from an existing promotion when one is given. It then
 * connects the handlers and runs each one once, so visibility and titles match the starting state.
 * Save runs validationMessage and either shows its text in a snack bar or finishes with formData;
 * ask opens the dialog and returns that data or nothing.
 */
#include "features/promotions/promotion_dialog.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/promotions/product_multi_select.h"
#include "features/promotions/promotion_texts.h"
#include "shared/models/promotion.h"
#include "shared/utils/formats.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/segmented_button.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int dialogWidth = 360;
// Room the title, the buttons and the margins take around the fields, plus a band at the
// bottom of the window where the snack bar with a validation message shows without covering
// "Salvar". Past the rest of the window's height the fields scroll.
constexpr int dialogChrome = 320;
constexpr int nameMaxLength = 120;
// The segment indexes follow the order of addSegment in the constructor: "R$" first, "%" second.
constexpr int valueSegment = 0;
constexpr int percentSegment = 1;

// A one-pixel line in the outline variant colour that separates the dates from the product choice.
QWidget *divider()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    fillBackground(line, QColor(AppColors::outlineVariant));
    return line;
}

// A switch with its words in front, which wrap instead of being cut, and an optional line
// under them; a click anywhere on the row toggles the switch.
class SwitchRow : public QWidget
{
public:
    // The title label always wraps. The subtitle, when given, goes under it as it is, and the
    // switch takes the right edge, vertically centred.
    SwitchRow(const QString &title, MaterialSwitch *control, QLabel *subtitle = nullptr)
        : m_switch(control)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 4, 0, 4);
        layout->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            makeTextLabel(title, TextStyle::BodyLarge, AppColors::onSurface, LabelFlag::WordWrap));
        if (subtitle)
            texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }

protected:
    // Taking the press is what brings the release here.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            event->accept();
        else
            QWidget::mousePressEvent(event);
    }

    // The switch toggles only when the left button is released inside the row, so pressing,
    // dragging out and releasing does nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_switch->click();
    }

private:
    MaterialSwitch *m_switch;
};

// The local midnight that begins the day.
QDateTime startOfDay(const QDate &date)
{
    // Only the day survives: an end date picked for some day is sent as that day at 00:00, not as
    // its last moment.
    return QDateTime(date, QTime(0, 0));
}

} // namespace

PromotionDialog::PromotionDialog(QWidget *context, const std::optional<Promotion> &promotion,
                                 const QStringList &selectedIds, const QList<Product> &products)
    : MaterialDialog(context, promotion ? QStringLiteral("Editar promoção")
                                        : QStringLiteral("Nova promoção"))
    , m_products(products)
    , m_selected(selectedIds)
{
    setPanelWidth(dialogWidth);
    m_content = new QWidget;
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_name = new TextField(QStringLiteral("Nome *"));
    m_name->lineEdit()->setMaxLength(nameMaxLength);
    layout->addWidget(m_name);

    layout->addWidget(makeTextLabel(QStringLiteral("Tipo de desconto"), TextStyle::LabelLarge,
                                    AppColors::onSurfaceVariant));
    m_type = new SegmentedButton;
    m_type->addSegment(QStringLiteral("R$"));
    m_type->addSegment(QStringLiteral("%"));
    layout->addWidget(m_type);

    m_amount = new MoneyMaskInput;
    m_amount->setLabelText(QStringLiteral("Valor do desconto *"));
    layout->addWidget(m_amount);
    m_percent = new TextField(QStringLiteral("Percentual (%) *"));
    m_percent->setHelperText(QStringLiteral("Ex.: 10 ou 7,5"));
    m_percent->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    layout->addWidget(m_percent);

    m_unlimited = new MaterialSwitch;
    m_unlimitedHint = makeTextLabel(QStringLiteral("Ativa até ser desativada"),
                                    TextStyle::BodyMedium, AppColors::onSurfaceVariant);
    layout->addWidget(new SwitchRow(QStringLiteral("Vigência ilimitada (sem data de fim)"),
                                    m_unlimited, m_unlimitedHint));

    m_startRow = new ListRow;
    m_startRow->setLeadingIconName(QStringLiteral("event"));
    m_startRow->setClickable(true);
    layout->addWidget(m_startRow);
    m_endRow = new ListRow;
    m_endRow->setLeadingIconName(QStringLiteral("event_busy"));
    m_endRow->setClickable(true);
    m_clearEnd = new IconButton(QStringLiteral("close"));
    m_clearEnd->setToolTip(QStringLiteral("Limpar"));
    m_endRow->setTrailingWidget(m_clearEnd);
    layout->addWidget(m_endRow);

    layout->addWidget(divider());
    m_allProducts = new MaterialSwitch;
    layout->addWidget(new SwitchRow(QStringLiteral("Todos os produtos"), m_allProducts));
    m_productsRow = new ListRow;
    m_productsRow->setLeadingIconName(QStringLiteral("inventory_2"));
    m_productsRow->setClickable(true);
    layout->addWidget(m_productsRow);
    layout->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_content);
    // After setWidget, which turns the content's background on.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    setContent(m_scroll);

    addAction(QStringLiteral("Cancelar"), QVariant());
    m_save = addButton(QStringLiteral("Salvar"), MaterialButton::Variant::Filled);

    if (promotion) {
        m_name->setText(promotion->name);
        const bool percent = promotion->discountType == QLatin1String("percent");
        m_type->setCurrentIndex(percent ? percentSegment : valueSegment);
        // The amount input receives the stored value even for a percent promotion, so switching
        // the segment to "R$" shows that number as an amount.
        m_amount->setValue(promotion->discountValue);
        if (percent)
            m_percent->setText(percentText(promotion->discountValue));
        m_unlimited->setChecked(promotion->isUnlimited);
        // Stored instants become local dates, and their time of day is dropped.
        if (promotion->startsAt)
            m_start = promotion->startsAt->toLocalTime().date();
        if (promotion->endsAt)
            m_end = promotion->endsAt->toLocalTime().date();
        m_allProducts->setChecked(promotion->appliesToAllProducts);
    } else {
        m_type->setCurrentIndex(valueSegment);
        m_amount->setValue(0.0);
    }

    // The connections are made after the fields are filled, so filling them fires no handler. The
    // calls at the end bring the dependent widgets in line instead.
    connect(m_type, &SegmentedButton::currentChanged, this, &PromotionDialog::onTypeChanged);
    connect(m_unlimited, &MaterialSwitch::toggled, this, &PromotionDialog::onUnlimitedToggled);
    connect(m_allProducts, &MaterialSwitch::toggled, this, &PromotionDialog::onAllProductsToggled);
    connect(m_startRow, &ListRow::clicked, this, [this] { pickStart(); });
    connect(m_endRow, &ListRow::clicked, this, [this] { pickEnd(); });
    connect(m_clearEnd, &IconButton::clicked, this, [this] { setEndDate(std::nullopt); });
    connect(m_productsRow, &ListRow::clicked, this, [this] { pickProducts(); });
    connect(m_save, &MaterialButton::clicked, this, &PromotionDialog::onSaveClicked);

    // These write the row titles and the clear button's visibility from the m_start and m_end set
    // above, which are empty for a new promotion.
    setStartDate(m_start);
    setEndDate(m_end);
    onTypeChanged();
    onUnlimitedToggled();
    onAllProductsToggled();
}

bool PromotionDialog::isPercent() const
{
    return m_type->currentIndex() == percentSegment;
}

void PromotionDialog::setStartDate(std::optional<QDate> date)
{
    m_start = date;
    m_startRow->setTitle(date ? QStringLiteral("Início: ") + formatDate(date)
                              : QStringLiteral("Início *"));
}

void PromotionDialog::setEndDate(std::optional<QDate> date)
{
    m_end = date;
    m_endRow->setTitle(date ? QStringLiteral("Fim: ") + formatDate(date)
                            : QStringLiteral("Fim (opcional)"));
    // The clear button shows only while an end date is set.
    m_clearEnd->setVisible(date.has_value());
}

void PromotionDialog::setSelectedIds(const QStringList &ids)
{
    m_selected = ids;
    updateProductsRow();
}

void PromotionDialog::updateProductsRow()
{
    // For example, three chosen ids give "Produtos selecionados (3)".
    m_productsRow->setTitle(
        m_selected.isEmpty() ? QStringLiteral("Escolher produtos *")
                             : QStringLiteral("Produtos selecionados (%1)").arg(m_selected.size()));
}

void PromotionDialog::onTypeChanged()
{
    // Only the input for the current type shows; the hidden one keeps its text and value.
    m_amount->setVisible(!isPercent());
    m_percent->setVisible(isPercent());
    updateScrollHeight();
}

void PromotionDialog::onUnlimitedToggled()
{
    const bool unlimited = m_unlimited->isChecked();
    m_unlimitedHint->setVisible(unlimited);
    // Hiding the end row keeps m_end, so switching unlimited off again restores the date; formData
    // leaves it out while unlimited is on.
    m_endRow->setVisible(!unlimited);
    updateScrollHeight();
}

void PromotionDialog::onAllProductsToggled()
{
    // Hiding the row keeps m_selected, which comes back when the switch is turned off.
    m_productsRow->setVisible(!m_allProducts->isChecked());
    updateProductsRow();
    updateScrollHeight();
}

void PromotionDialog::updateScrollHeight()
{
    // Resizes the content first so its size hint reflects the widgets just shown or hidden.
    m_content->adjustSize();
    // For example, a 700 px window leaves 380 px, so content of 450 px gets 380 and scrolls, while
    // content of 300 px gets 300. Any window of 480 px or less still gets 160.
    const int room = qMax(160, window()->height() - dialogChrome);
    m_scroll->setFixedHeight(qMin(m_content->sizeHint().height(), room));
    updatePanelGeometry();
}

std::optional<QString> PromotionDialog::validationMessage() const
{
    // The checks run in a fixed order and only the first failure is reported: the discount first,
    // then the name, the dates and the products.
    if (isPercent()) {
        const std::optional<double> percent = parseDecimalPt(m_percent->text());
        // Text that does not parse fails, as do zero, negatives, NaN (through the negated
        // comparison) and anything above 100; exactly 100 passes.
        if (!percent || !(*percent > 0) || *percent > 100)
            return QStringLiteral("Informe um percentual entre 0,01 e 100.");
    } else {
        const std::optional<double> amount = m_amount->value();
        if (!amount || !(*amount > 0))
            return QStringLiteral("Informe um valor de desconto.");
    }
    if (m_name->text().trimmed().isEmpty())
        return QStringLiteral("Informe o nome da promoção.");
    // With unlimited validity no date is needed, and an end date left over from before is not
    // compared with the start.
    if (!m_unlimited->isChecked()) {
        if (!m_start)
            return QStringLiteral("Informe a data de início (ou use vigência ilimitada).");
        // An end on the same day as the start passes; only a strictly earlier day fails.
        if (m_end && *m_end < *m_start)
            return QStringLiteral("A data de fim é anterior ao início.");
    }
    if (!m_allProducts->isChecked() && m_selected.isEmpty())
        return QStringLiteral("Selecione ao menos um produto ou use \"Todos os produtos\".");
    return std::nullopt;
}

PromotionFormData PromotionDialog::formData() const
{
    PromotionFormData form;
    form.name = m_name->text().trimmed();
    form.discountType = isPercent() ? QStringLiteral("percent") : QStringLiteral("value");
    // The zero fallbacks apply only when the text does not parse; onSaveClicked calls this only
    // after validation has passed.
    form.discountValue = isPercent() ? parseDecimalPt(m_percent->text()).value_or(0)
                                     : m_amount->value().value_or(0);
    form.isUnlimited = m_unlimited->isChecked();
    // A start that was set is sent even with unlimited validity; the end is sent only without it.
    if (m_start)
        form.startsAt = startOfDay(*m_start);
    if (m_end && !form.isUnlimited)
        form.endsAt = startOfDay(*m_end);
    form.appliesToAllProducts = m_allProducts->isChecked();
    // The ids go along even with all products on, and writeParams replaces them with null in that
    // case.
    form.productIds = m_selected;
    return form;
}

void PromotionDialog::onSaveClicked()
{
    if (const std::optional<QString> message = validationMessage()) {
        // The dialog stays open so the user can correct the field.
        SnackBar::showMessage(this, *message);
        return;
    }
    // The result wraps a PromotionFormData, which ask recognises through canConvert; this relies
    // on the Q_DECLARE_METATYPE in the form data header.
    done(QVariant::fromValue(formData()));
}

QCoro::Task<void> PromotionDialog::pickStart()
{
    // The dialog may be destroyed while the date picker is open, so members are touched after the
    // await only if self still points to it.
    QPointer<PromotionDialog> self(this);
    const QDate today = QDate::currentDate();
    // The picker opens on the current start, or on today, and allows days from 1 January of last
    // year up to 1 January three years ahead. A cancelled pick leaves the start as it was.
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(
        this, m_start.value_or(today), QDate(today.year() - 1, 1, 1),
        QDate(today.year() + 3, 1, 1));
    if (self && picked)
        setStartDate(picked);
}

QCoro::Task<void> PromotionDialog::pickEnd()
{
    QPointer<PromotionDialog> self(this);
    const QDate today = QDate::currentDate();
    const std::optional<QDate> picked = co_await DatePickerDialog::pick(
        this, m_end.value_or(today), QDate(today.year() - 1, 1, 1), QDate(today.year() + 3, 1, 1));
    if (self && picked)
        setEndDate(picked);
}

QCoro::Task<void> PromotionDialog::pickProducts()
{
    QPointer<PromotionDialog> self(this);
    // The current selection goes in so its ticks show. A cancelled pick returns nothing and leaves
    // the selection unchanged, while a confirmed empty list clears it.
    const std::optional<QStringList> picked
        = co_await ProductMultiSelect::pick(this, m_products, m_selected);
    if (self && picked)
        setSelectedIds(*picked);
}

QCoro::Task<std::optional<PromotionFormData>>
PromotionDialog::ask(QWidget *context, std::optional<Promotion> promotion, QStringList selectedIds,
                     QList<Product> products)
{
    auto *dialog = new PromotionDialog(context, promotion, selectedIds, products);
    // Focus goes to the name field after open has been called and before the result is awaited.
    AsyncResult result = dialog->open();
    dialog->nameField()->lineEdit()->setFocus(Qt::OtherFocusReason);
    const QVariant value = co_await result;
    // Cancelling gives an invalid QVariant, which cannot convert, so it yields std::nullopt, as
    // does any result that holds no form data.
    if (!value.canConvert<PromotionFormData>())
        co_return std::nullopt;
    co_return value.value<PromotionFormData>();
}
