/*
 * Builds the form for a manual movement and sends it to the financial repository. The constructor
 * checks the register permission, lays out the fields and starts load. load reads the suppliers
 * and customers, then shows the form and emits loaded. The type selector drives both the category
 * list and which party field is visible. input gathers the fields into a ManualMovementInput, and
 * save hands that to FormAction with validate as its check, closing the page with true on success.
 */
#include "features/financial/movement_form_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/financial/data/financial_repository.h"
#include "features/sales/data/sales_repository.h"
#include "features/stock/effective_instant_row.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/formats.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/searchable_dropdown_field.h"
#include "shared/widgets/searchable_picker.h"
#include "shared/widgets/segmented_button.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int formMaxWidth = 520;
enum TypeSegment { InSegment = 0, OutSegment = 1 };

// Takes the input by value and builds its own repository, so the submitted work holds no pointer
// to the page.
QCoro::Task<void> createMovement(ManualMovementInput input)
{
    const FinancialRepository repository;
    co_await repository.createManualMovement(std::move(input));
}

} // namespace

MovementFormPage::MovementFormPage(SessionProvider &session, QList<FinancialCategory> categories,
                                   QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_categories(std::move(categories))
{
    // Without the permission the page shows only a notice: no form is built, load never runs and
    // every field accessor stays null. m_loading is cleared so the page doesn't read as still
    // loading.
    if (!m_session.hasPermission(QStringLiteral("register_financial_movement"))) {
        m_loading = false;
        QLabel *denied = makeTextLabel(QStringLiteral("Sem permissão."), TextStyle::BodyLarge,
                                       QColor(AppColors::onSurfaceVariant),
                                       LabelFlag::Centred | LabelFlag::WordWrap);
        m_frame = FormPageFrame::build(this, QStringLiteral("Nova movimentação"), denied);
        m_frame.showForm();
        return;
    }
    m_frame = FormPageFrame::build(this, QStringLiteral("Nova movimentação"), buildForm());
    load();
}

MovementFormPage::~MovementFormPage() = default;

QWidget *MovementFormPage::buildForm()
{
    auto *form = new QWidget;
    form->setMaximumWidth(formMaxWidth);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_error = new StatusMessage(AppColors::error, form);
    column->addWidget(m_error);

    m_type = new SegmentedButton(form);
    m_type->addSegment(QStringLiteral("Entrada"), QStringLiteral("arrow_downward"));
    m_type->addSegment(QStringLiteral("Saída"), QStringLiteral("arrow_upward"));
    // Income is the starting direction, and the category list filled below is built for "in" to
    // match.
    m_type->setCurrentIndex(InSegment);
    connect(m_type, &SegmentedButton::currentChanged, this, [this] {
        // A category classifies one direction only.
        fillCategories();
        showType();
    });
    column->addWidget(m_type);

    m_description = new TextField(QStringLiteral("Descrição *"), form);
    column->addWidget(m_description);

    m_amount = new TextField(QStringLiteral("Valor *"), form);
    // Only a hint to input methods; validate still checks that the amount reads as more than zero.
    m_amount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(m_amount);

    m_category = new DropdownField(QStringLiteral("Categoria"), form);
    column->addWidget(m_category);
    fillCategories();

    m_supplier = new DropdownField(QStringLiteral("Fornecedor"), form);
    // Both party fields start hidden; showType reveals one only after load has read its list.
    m_supplier->hide();
    column->addWidget(m_supplier);

    m_customer = new SearchableDropdownField(QStringLiteral("Cliente"), form);
    m_customer->setEmptyChoiceText(QStringLiteral("Sem cliente"));
    m_customer->hide();
    column->addWidget(m_customer);

    m_date = new EffectiveInstantRow(form, QStringLiteral("Data da movimentação"));
    column->addWidget(m_date);

    m_note = new TextField(QStringLiteral("Observação"), form);
    m_note->setLineCount(2);
    column->addWidget(m_note);

    m_save = new MaterialButton(MaterialButton::Variant::Filled,
                                QStringLiteral("Registrar movimentação"), form);
    column->addWidget(m_save);
    column->addStretch(1);

    m_action = new FormAction(this);
    m_action->setMainButton(m_save);
    m_action->setStatusLine(m_error);
    m_action->addControls(
        {m_type, m_description, m_amount, m_category, m_supplier, m_customer, m_date, m_note});
    // validate marks the description and the amount with their own error texts and tells
    // FormAction whether to go on.
    m_action->setCheck([this] { return validate(); });
    connect(m_save, &MaterialButton::clicked, this, [this] { save(); });
    return form;
}

QCoro::Task<void> MovementFormPage::load()
{
    // Either list failing only hides its field: a movement needs neither.
    QPointer<MovementFormPage> self(this);
    const FinancialRepository financial;
    try {
        QList<Supplier> suppliers = co_await financial.listSuppliers();
        if (!self)
            co_return;
        m_suppliers = std::move(suppliers);
        m_suppliersRead = true;
    } catch (...) {
        if (!self)
            co_return;
    }
    const SalesRepository sales;
    try {
        QList<SaleCustomer> customers = co_await sales.listActiveCustomers();
        if (!self)
            co_return;
        m_customers = std::move(customers);
        m_customersRead = true;
    } catch (...) {
        if (!self)
            co_return;
    }

    // The first item carries no data, so choosing it sends no supplier; index 0 selects it by
    // default.
    m_supplier->addItem(QStringLiteral("Sem fornecedor"));
    for (const Supplier &supplier : std::as_const(m_suppliers))
        m_supplier->addItem(supplier.name, supplier.id);
    m_supplier->setCurrentIndex(0);
    QList<PickerRow> rows;
    for (const SaleCustomer &customer : std::as_const(m_customers)) {
        PickerRow row;
        row.label = customer.name;
        // A customer without a document gets an empty subtitle; a stored one is shown trimmed.
        row.subtitle = customer.document.value_or(QString()).trimmed();
        rows.append(row);
    }
    m_customer->setRows(rows);
    // Now that the read flags are known, reveal the party field of the current direction.
    showType();
    m_loading = false;
    m_frame.showForm();
    emit loaded();
}

QString MovementFormPage::movementType() const
{
    return m_type->currentIndex() == OutSegment ? QStringLiteral("out") : QStringLiteral("in");
}

void MovementFormPage::fillCategories()
{
    const QString type = movementType();
    m_category->clear();
    m_category->addItem(QStringLiteral("Sem categoria"));
    for (const FinancialCategory &category : std::as_const(m_categories)) {
        // Only active categories of the chosen direction are offered. Switching direction rebuilds
        // the list and falls back to "Sem categoria", so a category of the other direction can't
        // remain selected.
        if (category.movementType == type && category.isActive())
            m_category->addItem(category.name, category.id);
    }
    m_category->setCurrentIndex(0);
}

void MovementFormPage::showType()
{
    const bool out = movementType() == QLatin1String("out");
    // For "out" with suppliers read, the supplier field shows and the customer field hides; if the
    // suppliers failed to load, neither shows.
    m_supplier->setVisible(out && m_suppliersRead);
    m_customer->setVisible(!out && m_customersRead);
}

bool MovementFormPage::validate()
{
    const bool described = !m_description->text().trimmed().isEmpty();
    m_description->setErrorText(described ? QString() : QStringLiteral("Informe a descrição"));
    // An amount that reads as zero or less is refused with "Valor inválido", as is one
    // readQuantity can't turn into a positive number.
    const bool valued = readQuantity(m_amount->text()) > 0;
    m_amount->setErrorText(valued ? QString() : QStringLiteral("Valor inválido"));
    return described && valued;
}

ManualMovementInput MovementFormPage::input() const
{
    ManualMovementInput input;
    input.movementType = movementType();
    input.amount = readQuantity(m_amount->text());
    input.description = m_description->text().trimmed();
    const QVariant category = m_category->currentData();
    // Invalid for "Sem categoria", whose item has no data, so no category is sent.
    if (category.isValid())
        input.categoryId = category.toString();
    // The party of the other direction may still be chosen; only the matching one is sent.
    if (input.movementType == QLatin1String("out")) {
        const QVariant supplier = m_supplier->currentData();
        if (supplier.isValid())
            input.supplierId = supplier.toString();
    } else {
        // The picker rows were added in m_customers order, so the index points into that list; any
        // index outside it sends no customer.
        const int customer = m_customer->currentIndex();
        if (customer >= 0 && customer < m_customers.size())
            input.customerId = m_customers.at(customer).id;
    }
    input.movementAt = m_date->instant();
    input.notes = trimmedOrNone(m_note->text());
    return input;
}

QCoro::Task<void> MovementFormPage::save()
{
    // The fields are read once at the click, so the work carries a fixed copy of what was shown.
    const ManualMovementInput movement = input();
    FormAction::Work work = [movement] {
        return createMovement(movement);
    };
    QPointer<MovementFormPage> self(this);
    const FormAction::Outcome outcome = co_await m_action->submit(std::move(work));
    // The page may close while the request runs; finish is called only if the page still exists
    // and the submit succeeded.
    if (self && outcome == FormAction::Outcome::Succeeded)
        finish(true);
}
