/*
 * Records a stock exit through a form with a product picker, a quantity capped by that product's
 * stock, a withdrawal sector, an effective instant and a note. The constructor builds the widgets
 * and starts load, which reads the active products and withdrawal sectors, fills the picker and
 * dropdown, preselects the given product and reveals the form. The save button runs save, which
 * builds the input and hands the write to FormAction with validate as its check; only a successful
 * submit finishes the page with true. The stock limit is read from the picker each time, so the
 * validator and the "Máx" suffix follow product changes.
 */
#include "features/stock/stock_exit_form_page.h"

#include "app/theme/app_colors.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/effective_instant_row.h"
#include "features/stock/stock_form_rules.h"
#include "features/stock/stock_product_picker.h"
#include "shared/errors/map_error.h"
#include "shared/models/catalog_registers.h"
#include "shared/utils/formats.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/form_page_frame.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QValidator>

namespace {

constexpr int formMaxWidth = 520;

// Refuses, as it is typed, any text that is not a quantity or is more than the stock; the
// limit is asked for at each edit, so it follows the chosen product.
class ExitQuantityValidator : public QValidator
{
public:
    // The function is kept rather than a number, so every keystroke compares against the stock of
    // whichever product is chosen at that moment.
    ExitQuantityValidator(std::function<double()> stock, QObject *parent)
        : QValidator(parent)
        , m_stock(std::move(stock))
    {}

    State validate(QString &input, int &) const override
    {
        // Only Acceptable or Invalid is returned, so a keystroke that breaks the rule is refused
        // outright. Text that parseDecimalPt cannot read still passes, which leaves the remaining
        // checks to validate at save.
        return stock_form_rules::exitQuantityAllowed(input, m_stock()) ? Acceptable : Invalid;
    }

private:
    std::function<double()> m_stock;
};

// A free function owning its own repository lets the work captured in save hold only a copy of the
// input and no pointer to the page.
QCoro::Task<void> createExit(StockExitInput input)
{
    const StockRepository repository;
    co_await repository.createExit(std::move(input));
}

} // namespace

StockExitFormPage::StockExitFormPage(SessionProvider &session, QString productId, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_productId(std::move(productId))
{
    // buildForm runs as an argument here, so every member widget exists before the frame wraps it
    // and before load touches it.
    m_frame = FormPageFrame::build(this, QStringLiteral("Nova saída"), buildForm());

    // load is not awaited; the constructor returns while the lists are read, and loaded() reports
    // when that ends.
    load();
}

StockExitFormPage::~StockExitFormPage() = default;

QWidget *StockExitFormPage::buildForm()
{
    auto *form = new QWidget;
    form->setMaximumWidth(formMaxWidth);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_error = new StatusMessage(AppColors::error, form);
    column->addWidget(m_error);

    m_picker = new StockProductPicker(StockProductPicker::Summary::StockLine, form);
    // The suffix needs this signal, while the validator does not, because it asks for the stock on
    // each edit.
    connect(m_picker, &StockProductPicker::productChanged, this, [this] { showStockLimit(); });
    column->addWidget(m_picker);

    m_quantity = new TextField(QStringLiteral("Quantidade *"), form);
    m_quantity->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // With no product the limit is 0, so "5" is refused while typing; with a stock of 12, "12" is
    // accepted and "13" refused.
    m_quantity->lineEdit()->setValidator(new ExitQuantityValidator(
        [this] { return m_picker->product() ? m_picker->product()->currentStock : 0.0; },
        m_quantity));
    column->addWidget(m_quantity);

    m_sector = new DropdownField(QStringLiteral("Setor de retirada *"), form);
    column->addWidget(m_sector);

    m_effective = new EffectiveInstantRow(form);
    column->addWidget(m_effective);

    // The kit's fields are single-line; a longer note scrolls inside its field.
    m_note = new TextField(QStringLiteral("Observação"), form);
    m_note->setLineCount(2);
    column->addWidget(m_note);

    m_save = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Registrar saída"),
                                form);
    column->addWidget(m_save);
    column->addStretch(1);

    m_action = new FormAction(this);
    m_action->setMainButton(m_save);
    m_action->setStatusLine(m_error);
    // The controls, button and status line go to FormAction together; validate is the check it is
    // given.
    m_action->addControls({m_picker, m_quantity, m_sector, m_effective, m_note});
    m_action->setCheck([this] { return validate(); });
    connect(m_save, &MaterialButton::clicked, this, [this] { save(); });
    return form;
}

QCoro::Task<void> StockExitFormPage::load()
{
    // Every continuation after a co_await first checks this pointer, because the page can be
    // destroyed while a read is in flight.
    QPointer<StockExitFormPage> self(this);
    const StockRepository repository;
    QList<Product> products;
    try {
        products = co_await repository.listActiveProducts();
        if (!self)
            co_return;
        // Products go to the picker as soon as they arrive, so a failed sector read still leaves
        // the picker filled and the sector dropdown empty.
        m_picker->setProducts(products);
        m_sectors = co_await repository.listActiveWithdrawalSectors();
        if (!self)
            co_return;
    } catch (...) {
        if (!self)
            co_return;
        // After a failure the message is shown and the code falls through, so the form is still
        // revealed with whatever did load.
        m_error->showMessage(mapError(std::current_exception()).message(), true);
    }
    // If the sector read failed, m_sectors is empty, the dropdown gets no items and validate
    // reports the sector as missing.
    for (const Sector &sector : std::as_const(m_sectors))
        m_sector->addItem(sector.name, sector.id);
    // The preselected id can only be matched once the products are set on the picker.
    if (!m_productId.isEmpty())
        m_picker->chooseById(m_productId);
    // Loading ends on success and failure alike, matching loaded(), which reports either end.
    m_loading = false;
    m_frame.showForm();
    emit loaded();
}

void StockExitFormPage::showStockLimit()
{
    m_quantity->setSuffixText(QStringLiteral("Máx: ") + m_picker->stockText());
}

bool StockExitFormPage::validate()
{
    const std::optional<Product> &product = m_picker->product();
    const double quantity = readQuantity(m_quantity->text());
    QString quantityError;
    // A quantity of 0 or less gets the invalid message; one above the chosen product's stock gets
    // the shortage message with the picker's stock text; without a product only the first case is
    // checked.
    if (quantity <= 0)
        quantityError = QStringLiteral("Quantidade inválida");
    else if (product && quantity > product->currentStock)
        quantityError = QStringLiteral("Estoque insuficiente (%1)").arg(m_picker->stockText());
    m_quantity->setErrorText(quantityError);

    // An index of -1 means no sector is selected.
    const bool sectorChosen = m_sector->currentIndex() >= 0;
    m_sector->setErrorText(sectorChosen ? QString()
                                        : QStringLiteral("Selecione o setor de retirada"));

    // All three checks run before the return, so each field shows its own error at once; a missing
    // product is reported on the status line.
    if (!product)
        m_error->showMessage(QStringLiteral("Selecione um produto."), true);
    return product && quantityError.isEmpty() && sectorChosen;
}

QCoro::Task<void> StockExitFormPage::save()
{
    StockExitInput input;
    // With no product chosen the id is empty.
    input.productId = m_picker->product() ? m_picker->product()->id : QString();
    input.quantity = readQuantity(m_quantity->text());
    input.withdrawalSectorId = m_sector->currentData().toString();
    input.effectiveAt = m_effective->instant();
    input.notes = trimmedOrNone(m_note->text());
    // The input is captured by value, so the work refers to nothing on the page.
    FormAction::Work work = [input] {
        return createExit(input);
    };
    QPointer<StockExitFormPage> self(this);
    const FormAction::Outcome outcome = co_await m_action->submit(std::move(work));
    // The page finishes only if it still exists and the submit succeeded; any other outcome leaves
    // the form open.
    if (self && outcome == FormAction::Outcome::Succeeded)
        finish(true);
}
