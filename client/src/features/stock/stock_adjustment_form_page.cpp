/*
 * Records a stock adjustment. The user picks a product, types a physical count and a
 * justification, and the page shows the difference against the system stock in a tinted card. The
 * constructor builds the form inside a FormPageFrame and starts load, which fills the picker with
 * active products. load then shows the form and emits loaded, whether or not the read succeeded.
 * Changes to the picker or the count recompute the difference. The FormAction is given the save
 * button, status line, controls and validate as its check. save submits work that creates the
 * adjustment and finishes the page with true on success.
 */
#include "features/stock/stock_adjustment_form_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/stock_form_rules.h"
#include "features/stock/stock_product_picker.h"
#include "shared/errors/map_error.h"
#include "shared/utils/formats.h"
#include "shared/widgets/card.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/form_page_frame.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int formMaxWidth = 520;
// The justification is trimmed before this check, so "  ok  " counts as 2 characters and is
// rejected.
constexpr int justificationMinLength = 3;
// A gain and a loss (or no change) tint the difference card at 10 % opacity.
constexpr QRgb gainColour = 0xff4caf50;
constexpr QRgb lossColour = 0xffff9800;

// Takes its inputs by value and builds its own repository, so the work it does never touches the
// page. A failure of createAdjustment surfaces to whoever awaits this task.
QCoro::Task<void> createAdjustment(QString productId, double counted, QString justification,
                                   std::optional<QString> notes)
{
    const StockRepository repository;
    co_await repository.createAdjustment(std::move(productId), counted, std::move(justification),
                                         std::move(notes));
}

} // namespace

StockAdjustmentFormPage::StockAdjustmentFormPage(SessionProvider &session, QWidget *parent)
    : Page(parent)
    , m_session(session)
{
    // buildForm runs as an argument here, so every field pointer is set before load starts.
    m_frame = FormPageFrame::build(this, QStringLiteral("Novo ajuste"), buildForm());

    // The task is not awaited: the constructor returns once load first suspends, and callers learn
    // of completion through loaded.
    load();
}

StockAdjustmentFormPage::~StockAdjustmentFormPage() = default;

QWidget *StockAdjustmentFormPage::buildForm()
{
    auto *form = new QWidget;
    form->setMaximumWidth(formMaxWidth);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_error = new StatusMessage(AppColors::error, form);
    column->addWidget(m_error);

    m_picker = new StockProductPicker(StockProductPicker::Summary::SystemStockCard, form);
    // Choosing another product changes the system stock the count is compared with, so the card is
    // recomputed.
    connect(m_picker, &StockProductPicker::productChanged, this, [this] { showDifference(); });
    column->addWidget(m_picker);

    m_count = new TextField(QStringLiteral("Contagem física *"), form);
    m_count->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Each keystroke recomputes the difference, hiding the card while the count cannot be read.
    connect(m_count, &TextField::textChanged, this, [this] { showDifference(); });
    column->addWidget(m_count);

    m_differenceCard = new Card(Card::Variant::Filled, form);
    auto *differenceRow = new QHBoxLayout(m_differenceCard);
    differenceRow->setContentsMargins(16, 12, 16, 12);
    // Stretch factor 1 lets the title take the spare width, pushing the value label to the right
    // edge.
    differenceRow->addWidget(makeTextLabel(QStringLiteral("Diferença"), TextStyle::TitleSmall,
                                           QColor(AppColors::onSurface), {}, m_differenceCard),
                             1);
    m_difference = makeTextLabel(QString(), TextStyle::TitleLarge, QColor(AppColors::onSurface), {},
                                 m_differenceCard);
    differenceRow->addWidget(m_difference);
    // Stays hidden until showDifference finds a value.
    m_differenceCard->hide();
    column->addWidget(m_differenceCard);

    // The kit's fields are single-line; longer texts scroll inside their field.
    m_justification = new TextField(QStringLiteral("Justificativa *"), form);
    m_justification->setLineCount(2);
    m_justification->setPlaceholderText(QStringLiteral("Motivo do ajuste (obrigatório)"));
    column->addWidget(m_justification);
    m_note = new TextField(QStringLiteral("Observação"), form);
    m_note->setLineCount(2);
    column->addWidget(m_note);

    m_save = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Registrar ajuste"),
                                form);
    column->addWidget(m_save);
    column->addStretch(1);

    m_action = new FormAction(this);
    m_action->setMainButton(m_save);
    m_action->setStatusLine(m_error);
    m_action->addControls({m_picker, m_count, m_justification, m_note});
    // validate both marks the fields and writes to the status line, so it is handed over as the
    // check rather than a pure test.
    m_action->setCheck([this] { return validate(); });
    // The returned task is not kept; save guards itself against the page going away.
    connect(m_save, &MaterialButton::clicked, this, [this] { save(); });
    return form;
}

QCoro::Task<void> StockAdjustmentFormPage::load()
{
    // The page can be closed while the products are read; the QPointer becomes null then, and the
    // coroutine stops before touching members.
    QPointer<StockAdjustmentFormPage> self(this);
    const StockRepository repository;
    try {
        QList<Product> products = co_await repository.listActiveProducts();
        if (!self)
            co_return;
        m_picker->setProducts(std::move(products));
    } catch (...) {
        if (!self)
            co_return;
        // A failed read leaves the picker empty but still falls through to show the form with the
        // message.
        m_error->showMessage(mapError(std::current_exception()).message(), true);
    }
    // Reached after success and after a caught failure alike, so the form always appears and
    // loaded fires once.
    m_loading = false;
    m_frame.showForm();
    emit loaded();
}

std::optional<double> StockAdjustmentFormPage::difference() const
{
    const std::optional<Product> &product = m_picker->product();
    // Without a chosen product the stock is passed as none, so the result is left entirely to
    // countDifference and the count text.
    return stock_form_rules::countDifference(
        product ? std::optional<double>(product->currentStock) : std::nullopt, m_count->text());
}

QString StockAdjustmentFormPage::differenceText() const
{
    return m_difference->text();
}

void StockAdjustmentFormPage::showDifference()
{
    const std::optional<double> value = difference();
    // The card is visible for any value, including zero.
    m_differenceCard->setVisible(value.has_value());
    if (!value)
        return;
    m_difference->setText(stock_form_rules::differenceText(*value));
    // Only a positive difference takes the gain colour. Zero and negative differences take
    // lossColour, and the tint is kept for differenceTint.
    m_differenceTint = QColor(*value > 0 ? gainColour : lossColour);
    m_differenceTint.setAlphaF(0.1f);
    m_differenceCard->setContainerColor(m_differenceTint);
}

bool StockAdjustmentFormPage::validate()
{
    // Both field errors are set before the product check, so a form missing everything shows every
    // problem at once.
    const bool countValid = readQuantity(m_count->text()) >= 0;
    m_count->setErrorText(countValid ? QString() : QStringLiteral("Contagem inválida"));
    const bool justified = m_justification->text().trimmed().size() >= justificationMinLength;
    m_justification->setErrorText(justified ? QString()
                                            : QStringLiteral("Informe a justificativa"));
    if (!m_picker->product()) {
        m_error->showMessage(QStringLiteral("Selecione um produto."), true);
        return false;
    }
    if (!countValid || !justified)
        return false;
    const std::optional<double> change = difference();
    // A count equal to the stock, a difference of 0, would change nothing, so it is refused like
    // an unreadable one.
    if (!change || *change == 0) {
        m_error->showMessage(QStringLiteral("Contagem igual ao estoque do sistema."), true);
        return false;
    }
    return true;
}

QCoro::Task<void> StockAdjustmentFormPage::save()
{
    // Without a product the id is empty.
    const QString productId = m_picker->product() ? m_picker->product()->id : QString();
    const double counted = readQuantity(m_count->text());
    const QString justification = m_justification->text().trimmed();
    const std::optional<QString> notes = trimmedOrNone(m_note->text());
    // The work captures copies, not this, so it can still run if the page is destroyed while it is
    // in flight.
    FormAction::Work work = [productId, counted, justification, notes] {
        return createAdjustment(productId, counted, justification, notes);
    };
    QPointer<StockAdjustmentFormPage> self(this);
    const FormAction::Outcome outcome = co_await m_action->submit(std::move(work));
    // finish runs only if the page still exists and the FormAction reports success.
    if (self && outcome == FormAction::Outcome::Succeeded)
        finish(true);
}
