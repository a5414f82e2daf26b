/*
 * Receives goods into stock. A product, a quantity and a unit cost are required, and the cost is
 * editable only with view_costs. An optional supplier, effective instant and note can be added.
 * With manage_payable, a switch routes the purchase through StockEntryTermsPage. The constructor
 * reads both permissions once, makes one request id for the page's lifetime, builds the form,
 * presets the switch from StockEntryPreferences and starts load. load reads products and then
 * suppliers, and it can preselect a product. Choosing a product copies its purchase price and
 * payables flag, and quantity or cost changes refresh the total line. save validates and builds a
 * StockEntryInput. It then either creates the entry directly or waits on the terms page, finishing
 * with true only once the entry is saved.
 */
#include "features/stock/stock_entry_form_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/stock/effective_instant_row.h"
#include "features/stock/stock_entry_preferences.h"
#include "features/stock/stock_entry_terms_page.h"
#include "features/stock/stock_product_picker.h"
#include "shared/errors/map_error.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/formats.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/form_page_frame.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

constexpr int formMaxWidth = 520;

} // namespace

StockEntryFormPage::StockEntryFormPage(SessionProvider &session, QString productId, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_viewCosts(session.hasPermission(QStringLiteral("view_costs")))
    , m_managePayable(session.hasPermission(QStringLiteral("manage_payable")))
    , m_requestId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // buildForm must run first: it creates m_payable, and only when manage_payable is held, so the
    // check below depends on it.
    m_frame = FormPageFrame::build(this, QStringLiteral("Nova entrada"), buildForm());

    // The stored choice first; a product chosen later brings its own.
    if (m_payable)
        m_payable->setChecked(StockEntryPreferences::createPayable());
    // Not awaited; the constructor returns at the first suspension and loaded reports the end.
    load(std::move(productId));
}

QWidget *StockEntryFormPage::buildForm()
{
    auto *form = new QWidget;
    form->setMaximumWidth(formMaxWidth);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // The status line uses the neutral onSurfaceVariant colour here, not the error colour the
    // adjustment form uses.
    m_error = new StatusMessage(AppColors::onSurfaceVariant, form);
    column->addWidget(m_error);

    m_picker = new StockProductPicker(StockProductPicker::Summary::StockLine, form);
    connect(m_picker, &StockProductPicker::productChanged, this, [this] { applyChosenProduct(); });
    column->addWidget(m_picker);

    m_quantity = new TextField(QStringLiteral("Quantidade *"), form);
    m_quantity->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Typing clears the quantity error right away instead of waiting for the next validate.
    connect(m_quantity, &TextField::textChanged, this, [this] {
        m_quantity->setErrorText(QString());
        refreshTotal();
    });
    column->addWidget(m_quantity);

    m_cost = new MoneyMaskInput(form);
    m_cost->setLabelText(QStringLiteral("Custo unitário (R$) *"));
    // Without view_costs the field is disabled, gets no validator and is never handed to the
    // FormAction. unitCost then comes only from a product's purchase price, or 0.
    m_cost->setEnabled(m_viewCosts);
    if (m_viewCosts) {
        m_cost->setValidator([](std::optional<double> value) -> std::optional<QString> {
            // An empty or negative cost is rejected; a cost of exactly 0 passes.
            if (!value || *value < 0)
                return QStringLiteral("Custo inválido");
            return std::nullopt;
        });
    }
    connect(m_cost, &MoneyMaskInput::valueChanged, this, [this] { refreshTotal(); });
    column->addWidget(m_cost);
    m_total = makeTextLabel(QString(), TextStyle::TitleSmall, QColor(AppColors::primary), {}, form);
    m_total->hide();
    column->addWidget(m_total);

    m_supplier = new DropdownField(QStringLiteral("Fornecedor"), form);
    // Shown by load only when at least one supplier exists.
    m_supplier->hide();
    column->addWidget(m_supplier);

    m_effectiveRow = new EffectiveInstantRow(form);
    column->addWidget(m_effectiveRow);

    // The kit's fields are single-line; a long note scrolls inside its field.
    m_note = new TextField(QStringLiteral("Observação"), form);
    m_note->setLineCount(2);
    column->addWidget(m_note);

    if (m_managePayable) {
        m_payable = new MaterialSwitch(QStringLiteral("Adicionar contas à pagar"), form);
        // A click stores the new state as the default for later entries, but a product's own flag
        // can still override it when chosen.
        connect(m_payable, &MaterialSwitch::clicked, this,
                [](bool checked) { StockEntryPreferences::setCreatePayable(checked); });
        column->addWidget(m_payable);
        column->addWidget(makeTextLabel(
            QStringLiteral("Divide o valor em parcelas em \"A pagar\" no lugar da saída em "
                           "Movimentações."),
            TextStyle::BodySmall, QColor(AppColors::onSurfaceVariant), LabelFlag::WordWrap, form));
    }

    m_save = new MaterialButton(MaterialButton::Variant::Filled,
                                QStringLiteral("Registrar entrada"), form);
    column->addWidget(m_save);
    column->addStretch(1);

    m_action = new FormAction(this);
    m_action->setMainButton(m_save);
    m_action->setStatusLine(m_error);
    m_action->addControls({m_picker, m_quantity, m_supplier, m_effectiveRow, m_note, m_payable});
    // The cost field joins the managed controls only when it can be edited.
    if (m_viewCosts)
        m_action->addControls({m_cost});
    connect(m_save, &MaterialButton::clicked, this, [this] { save(); });
    return form;
}

// Products and suppliers are read one after the other. If the supplier read fails, the products
// already given to the picker stay, m_suppliers stays as it was, and the message is shown.
QCoro::Task<void> StockEntryFormPage::load(QString productId)
{
    QPointer<StockEntryFormPage> self(this);
    const StockRepository repository;
    try {
        const QList<Product> products = co_await repository.listActiveProducts();
        if (!self)
            co_return;
        m_picker->setProducts(products);
        const QList<Supplier> suppliers = co_await repository.listActiveSuppliers();
        if (!self)
            co_return;
        m_suppliers = suppliers;
    } catch (...) {
        if (!self)
            co_return;
        m_error->showMessage(mapError(std::current_exception()).message(), true);
    }
    // Runs even after a failed read, when the picker may hold no products to match.
    if (!productId.isEmpty())
        m_picker->chooseById(productId);
    m_supplier->clear();
    // The first entry carries empty data, which input reads as no supplier.
    m_supplier->addItem(QStringLiteral("Sem fornecedor"), QString());
    for (const Supplier &supplier : std::as_const(m_suppliers))
        m_supplier->addItem(supplier.name, supplier.id);
    m_supplier->setCurrentIndex(0);
    // With no suppliers the dropdown stays hidden and its only entry is "Sem fornecedor".
    m_supplier->setVisible(!m_suppliers.isEmpty());
    m_loading = false;
    m_frame.showForm();
    emit loaded();
}

const std::optional<Product> &StockEntryFormPage::product() const
{
    return m_picker->product();
}

const QList<Product> &StockEntryFormPage::products() const
{
    return m_picker->products();
}

std::optional<QDateTime> StockEntryFormPage::effectiveAt() const
{
    return m_effectiveRow->instant();
}

TextField *StockEntryFormPage::barcodeField() const
{
    return m_picker->barcodeField();
}

SearchableDropdownField *StockEntryFormPage::productField() const
{
    return m_picker->productField();
}

ListRow *StockEntryFormPage::effectiveRow() const
{
    return m_effectiveRow;
}

void StockEntryFormPage::chooseProduct(const Product &product)
{
    m_picker->choose(product);
}

void StockEntryFormPage::applyChosenProduct()
{
    // The first choice answers "Selecione um produto.".
    if (!m_productChosen && m_error->isError())
        m_error->clearMessage();
    m_productChosen = true;
    // Dereferenced without a check, so this handler relies on a product being set whenever the
    // picker signals a change.
    const Product &product = *m_picker->product();
    // A product without a purchase price leaves whatever cost is already in the field.
    if (product.purchasePrice)
        m_cost->setValue(product.purchasePrice);
    if (m_payable)
        m_payable->setChecked(product.createPayable);
    refreshTotal();
}

double StockEntryFormPage::quantity() const
{
    // An unreadable quantity becomes -1, so it fails every "greater than zero" test below.
    return parseDecimalPt(m_quantity->text()).value_or(-1);
}

double StockEntryFormPage::unitCost() const
{
    return m_cost->value().value_or(0);
}

void StockEntryFormPage::refreshTotal()
{
    const double amount = quantity();
    const double cost = unitCost();
    // The total appears only when costs are visible and both numbers are positive. For example, 3
    // at 12.50 shows the total of 37.50 through formatMoney, while a cost of 0 hides the line.
    const bool shown = m_viewCosts && amount > 0 && cost > 0;
    m_total->setText(shown ? QStringLiteral("Total: %1").arg(formatMoney(amount * cost))
                           : QString());
    m_total->setVisible(shown);
}

void StockEntryFormPage::setEffectiveAt(const std::optional<QDateTime> &instant)
{
    m_effectiveRow->setInstant(instant);
}

QCoro::Task<void> StockEntryFormPage::pickEffectiveAt()
{
    return m_effectiveRow->pick();
}

QCoro::Task<void> StockEntryFormPage::lookUpBarcode()
{
    return m_picker->lookUpBarcode();
}

bool StockEntryFormPage::validate()
{
    // Clears any earlier message so only this pass's findings are shown.
    m_error->clearMessage();
    const bool quantityValid = quantity() > 0;
    m_quantity->setErrorText(quantityValid ? QString() : QStringLiteral("Quantidade inválida"));
    // Both field checks run before the product check, so their errors appear even when the product
    // is missing.
    const bool costValid = !m_viewCosts || m_cost->validate();
    if (!product()) {
        m_error->showMessage(QStringLiteral("Selecione um produto."), true);
        return false;
    }
    return quantityValid && costValid;
}

StockEntryInput StockEntryFormPage::input() const
{
    StockEntryInput entry;
    entry.productId = product() ? product()->id : QString();
    entry.quantity = quantity();
    // No digits only happens with the cost field locked on a product without a purchase
    // price; the backend accepts a cost of 0, as the terms path sends it too.
    entry.unitCost = unitCost();
    const QString supplier = m_supplier->currentData().toString();
    if (!supplier.isEmpty())
        entry.supplierId = supplier;
    entry.effectiveAt = effectiveAt();
    entry.notes = trimmedOrNone(m_note->text());
    entry.requestId = m_requestId;
    return entry;
}

// This page calls validate itself rather than through a FormAction check, and a press while the
// action is busy does nothing.
QCoro::Task<void> StockEntryFormPage::save()
{
    if (m_action->isBusy() || !validate())
        co_return;
    const StockEntryInput entry = input();
    QPointer<StockEntryFormPage> self(this);
    // The terms path needs the switch on, the permission and a positive total. With a cost of 0,
    // for example, the entry is created directly even with the switch on.
    const bool withTerms = m_payable && m_payable->isChecked() && m_managePayable
                           && entry.quantity * entry.unitCost > 0;
    if (withTerms) {
        // Reset before each attempt, so an earlier terms save cannot finish a later one.
        m_termsSaved = false;
        // This work captures this and reads product() here, after validate has confirmed a product
        // exists.
        FormAction::Work work = [this, entry, name = product()->name] {
            return continueWithTerms(entry, name);
        };
        const FormAction::Outcome outcome = co_await m_action->run(std::move(work));
        // The action may succeed when the terms page was simply closed, so finishing also requires
        // the terms page to have reported a save.
        if (self && outcome == FormAction::Outcome::Succeeded && m_termsSaved)
            finish(true);
        co_return;
    }
    FormAction::Work work = [entry] {
        return createDirect(entry);
    };
    const FormAction::Outcome outcome = co_await m_action->run(std::move(work));
    if (self && outcome == FormAction::Outcome::Succeeded)
        finish(true);
}

// Without a Navigator nothing is pushed, m_termsSaved stays false, and save does not finish.
QCoro::Task<void> StockEntryFormPage::continueWithTerms(StockEntryInput entry, QString productName)
{
    QPointer<StockEntryFormPage> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *terms = new StockEntryTermsPage(std::move(entry), std::move(productName));
    // push yields the terms page's result. An empty QVariant converts to false, so only a result
    // convertible to true counts as saved.
    const QVariant saved = co_await navigator->push(terms);
    if (self)
        m_termsSaved = saved.toBool();
}

// Static and taking the entry by value, so the direct path never touches the page.
QCoro::Task<void> StockEntryFormPage::createDirect(StockEntryInput entry)
{
    const StockRepository repository;
    co_await repository.createEntry(std::move(entry));
}
