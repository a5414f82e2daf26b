#include "features/stock/stock_entry_form_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/stock/stock_entry_preferences.h"
#include "features/stock/stock_entry_terms_page.h"
#include "shared/errors/map_error.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/formats.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/list_row.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/product_image_gallery.h"
#include "shared/widgets/searchable_dropdown_field.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"
#include "shared/widgets/time_picker_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

constexpr int formMaxWidth = 520;
constexpr int galleryHeight = 180;

QString stockLine(const Product &product)
{
    const QString stock = QStringLiteral("estoque: %1").arg(formatQty(product.currentStock));
    const QString description = product.description.value_or(QString()).trimmed();
    return description.isEmpty() ? stock : description + QStringLiteral(" • ") + stock;
}

// Whole minutes: the pickers offer no seconds, and "now" should not carry them either.
QTime toMinute(const QTime &time)
{
    return QTime(time.hour(), time.minute());
}

} // namespace

StockEntryFormPage::StockEntryFormPage(SessionProvider &session, QString productId, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_viewCosts(session.hasPermission(QStringLiteral("view_costs")))
    , m_managePayable(session.hasPermission(QStringLiteral("manage_payable")))
    , m_requestId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Nova entrada"), this);
    layout->addWidget(m_appBar);

    m_progress = new CircularProgress(this);
    layout->addWidget(m_progress, 1, Qt::AlignCenter);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_formArea = scroll;
    auto *holder = new QWidget(scroll);
    auto *holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(16, 16, 16, 24);
    holderLayout->addWidget(buildForm(), 1, Qt::AlignTop);
    scroll->setWidget(holder);
    scroll->hide();
    layout->addWidget(scroll, 1);

    // The stored choice first; a product chosen later brings its own.
    if (m_payable)
        m_payable->setChecked(StockEntryPreferences::createPayable());
    load(std::move(productId));
}

QWidget *StockEntryFormPage::buildForm()
{
    auto *form = new QWidget;
    form->setMaximumWidth(formMaxWidth);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_error = new StatusMessage(AppColors::onSurfaceVariant, form);
    column->addWidget(m_error);

    // A desktop has no camera: codes come from the keyboard or a scanner that types them.
    m_barcode = new TextField(QStringLiteral("Código de barras"), form);
    m_barcode->lineEdit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    connect(m_barcode, &TextField::returnPressed, this, [this] { lookUpBarcode(); });
    column->addWidget(m_barcode);

    m_productField = new SearchableDropdownField(QStringLiteral("Produto *"), form);
    m_productField->setSearchLabel(QStringLiteral("Buscar por nome ou descrição"));
    connect(m_productField, &SearchableDropdownField::chosen, this, [this](int index) {
        if (index >= 0 && index < m_products.size())
            chooseProduct(m_products.at(index));
    });
    column->addWidget(m_productField);

    m_productView = new QWidget(form);
    m_productViewLayout = new QVBoxLayout(m_productView);
    m_productViewLayout->setContentsMargins(0, 0, 0, 0);
    m_productViewLayout->setSpacing(4);
    m_productView->hide();
    column->addWidget(m_productView);

    m_quantity = new TextField(QStringLiteral("Quantidade *"), form);
    m_quantity->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_quantity, &TextField::textChanged, this, [this] {
        m_quantity->setErrorText(QString());
        refreshTotal();
    });
    column->addWidget(m_quantity);

    m_cost = new MoneyMaskInput(form);
    m_cost->setLabelText(QStringLiteral("Custo unitário (R$) *"));
    m_cost->setEnabled(m_viewCosts);
    if (m_viewCosts) {
        m_cost->setValidator([](std::optional<double> value) -> std::optional<QString> {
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
    m_supplier->hide();
    column->addWidget(m_supplier);

    m_effectiveRow = new ListRow(QStringLiteral("Data efetiva"), QString(), form);
    m_effectiveRow->setLeadingIconName(QStringLiteral("event"));
    m_effectiveRow->setClickable(true);
    connect(m_effectiveRow, &ListRow::clicked, this, [this] { pickEffectiveAt(); });
    column->addWidget(m_effectiveRow);
    setEffectiveAt(std::nullopt);

    // The kit's fields are single-line; a long note scrolls inside its field.
    m_note = new TextField(QStringLiteral("Observação"), form);
    column->addWidget(m_note);

    if (m_managePayable) {
        m_payable = new MaterialSwitch(QStringLiteral("Adicionar contas à pagar"), form);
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
    m_action->addControls(
        {m_barcode, m_productField, m_quantity, m_supplier, m_effectiveRow, m_note, m_payable});
    if (m_viewCosts)
        m_action->addControls({m_cost});
    connect(m_save, &MaterialButton::clicked, this, [this] { save(); });
    return form;
}

QCoro::Task<void> StockEntryFormPage::load(QString productId)
{
    QPointer<StockEntryFormPage> self(this);
    const StockRepository repository;
    try {
        const QList<Product> products = co_await repository.listActiveProducts();
        if (!self)
            co_return;
        m_products = products;
        showProducts();
        const QList<Supplier> suppliers = co_await repository.listActiveSuppliers();
        if (!self)
            co_return;
        m_suppliers = suppliers;
    } catch (...) {
        if (!self)
            co_return;
        m_error->showMessage(mapError(std::current_exception()).message(), true);
    }
    if (!productId.isEmpty()) {
        for (const Product &candidate : std::as_const(m_products)) {
            if (candidate.id == productId) {
                chooseProduct(candidate);
                break;
            }
        }
    }
    m_supplier->clear();
    m_supplier->addItem(QStringLiteral("Sem fornecedor"), QString());
    for (const Supplier &supplier : std::as_const(m_suppliers))
        m_supplier->addItem(supplier.name, supplier.id);
    m_supplier->setCurrentIndex(0);
    m_supplier->setVisible(!m_suppliers.isEmpty());
    m_loading = false;
    m_progress->hide();
    m_formArea->show();
    emit loaded();
}

void StockEntryFormPage::showProducts()
{
    const std::function<QString(const Product &)> nameOf = [](const Product &product) {
        return product.name;
    };
    const std::function<QString(const Product &)> lineOf = stockLine;
    SearchablePickerOptions<Product> options;
    options.imageOf = [](const Product &product) {
        return product.coverPath().value_or(QString());
    };
    const QString chosenId = m_product ? m_product->id : QString();
    options.isSelected = [chosenId](const Product &product) {
        return product.id == chosenId;
    };
    m_productField->setRows(pickerRowsOf(m_products, nameOf, lineOf, options));
    int chosen = -1;
    for (int index = 0; index < m_products.size(); ++index) {
        if (m_products.at(index).id == chosenId)
            chosen = index;
    }
    m_productField->setCurrentIndex(chosen);
}

void StockEntryFormPage::chooseProduct(const Product &product)
{
    if (!m_product && m_error->isError())
        m_error->clearMessage();
    m_product = product;
    // A code may find an inactive product, which the list of active ones does not hold.
    const bool listed = std::any_of(m_products.cbegin(), m_products.cend(),
                                    [&](const Product &item) { return item.id == product.id; });
    if (!listed)
        m_products.append(product);
    showProducts();
    showChosenProduct();
    if (product.purchasePrice)
        m_cost->setValue(product.purchasePrice);
    if (m_payable)
        m_payable->setChecked(product.createPayable);
    refreshTotal();
}

void StockEntryFormPage::showChosenProduct()
{
    while (QLayoutItem *item = m_productViewLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_productView->setVisible(m_product.has_value());
    if (!m_product)
        return;
    m_productViewLayout->addWidget(
        new ProductImageGallery(m_product->imagePaths, galleryHeight, m_productView));
    QLabel *name = makeTextLabel(m_product->name, TextStyle::TitleMedium,
                                 QColor(AppColors::onSurface), LabelFlag::WordWrap, m_productView);
    // Two lines at most: a longer name is cut rather than pushing the fields down.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2);
    m_productViewLayout->addWidget(name);
    m_productViewLayout->addWidget(makeTextLabel(
        QStringLiteral("Estoque: %1").arg(formatQty(m_product->currentStock)),
        TextStyle::BodyMedium, QColor(AppColors::onSurfaceVariant), {}, m_productView));
}

double StockEntryFormPage::quantity() const
{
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
    const bool shown = m_viewCosts && amount > 0 && cost > 0;
    m_total->setText(shown ? QStringLiteral("Total: %1").arg(formatMoney(amount * cost))
                           : QString());
    m_total->setVisible(shown);
}

void StockEntryFormPage::setEffectiveAt(const std::optional<QDateTime> &instant)
{
    m_effectiveAt = instant;
    m_effectiveRow->setSubtitle(instant ? formatDateTime(instant)
                                        : QStringLiteral("Agora (padrão)"));
}

QCoro::Task<void> StockEntryFormPage::pickEffectiveAt()
{
    QPointer<StockEntryFormPage> self(this);
    const QDateTime start = m_effectiveAt.value_or(QDateTime::currentDateTime());
    const QDate today = QDate::currentDate();
    const QDate first(today.year() - 5, 1, 1);
    const QDate last(today.year() + 1, 1, 1);
    const QDate initialDate = start.date();
    const std::optional<QDate> date
        = co_await DatePickerDialog::pick(this, initialDate, first, last);
    if (!self || !date)
        co_return;
    const QTime initialTime = toMinute(start.time());
    const std::optional<QTime> time = co_await TimePickerDialog::pick(this, initialTime);
    if (!self)
        co_return;
    setEffectiveAt(QDateTime(*date, time.value_or(initialTime)));
}

QCoro::Task<void> StockEntryFormPage::lookUpBarcode()
{
    QPointer<StockEntryFormPage> self(this);
    const QString code = m_barcode->text().trimmed();
    if (code.isEmpty())
        co_return;
    const StockRepository repository;
    std::optional<Product> found;
    try {
        found = co_await repository.findByBarcode(code);
    } catch (...) {
        if (self)
            SnackBar::showMessage(this, mapError(std::current_exception()).message());
        co_return;
    }
    if (!self)
        co_return;
    if (!found) {
        SnackBar::showMessage(this, QStringLiteral("Produto não encontrado."));
        co_return;
    }
    chooseProduct(*found);
}

bool StockEntryFormPage::validate()
{
    m_error->clearMessage();
    const bool quantityValid = quantity() > 0;
    m_quantity->setErrorText(quantityValid ? QString() : QStringLiteral("Quantidade inválida"));
    const bool costValid = !m_viewCosts || m_cost->validate();
    if (!m_product) {
        m_error->showMessage(QStringLiteral("Selecione um produto."), true);
        return false;
    }
    return quantityValid && costValid;
}

StockEntryInput StockEntryFormPage::input() const
{
    StockEntryInput entry;
    entry.productId = m_product ? m_product->id : QString();
    entry.quantity = quantity();
    // No digits only happens with the cost field locked on a product without a purchase
    // price; the backend accepts a cost of 0, as the terms path sends it too.
    entry.unitCost = unitCost();
    const QString supplier = m_supplier->currentData().toString();
    if (!supplier.isEmpty())
        entry.supplierId = supplier;
    entry.effectiveAt = m_effectiveAt;
    const QString note = m_note->text().trimmed();
    if (!note.isEmpty())
        entry.notes = note;
    entry.requestId = m_requestId;
    return entry;
}

QCoro::Task<void> StockEntryFormPage::save()
{
    if (m_action->isBusy() || !validate())
        co_return;
    const StockEntryInput entry = input();
    QPointer<StockEntryFormPage> self(this);
    const bool withTerms = m_payable && m_payable->isChecked() && m_managePayable
                           && entry.quantity * entry.unitCost > 0;
    if (withTerms) {
        m_termsSaved = false;
        FormAction::Work work = [this, entry, name = m_product->name] {
            return continueWithTerms(entry, name);
        };
        const FormAction::Outcome outcome = co_await m_action->run(std::move(work));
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

QCoro::Task<void> StockEntryFormPage::continueWithTerms(StockEntryInput entry, QString productName)
{
    QPointer<StockEntryFormPage> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *terms = new StockEntryTermsPage(std::move(entry), std::move(productName));
    const QVariant saved = co_await navigator->push(terms);
    if (self)
        m_termsSaved = saved.toBool();
}

QCoro::Task<void> StockEntryFormPage::createDirect(StockEntryInput entry)
{
    const StockRepository repository;
    co_await repository.createEntry(std::move(entry));
}
