/*
 * Edits an existing product or creates a new one, depending on isEditing(). The constructor builds
 * the form inside a FormPageFrame and starts load. Load reads the active sectors, units and
 * suppliers and, when editing, the product, then fills the dropdowns, supplier chips and picture
 * slots and shows the form. Save collects the fields into a ProductInput and submits saveValues
 * through FormAction, whose check is validate; success finishes the page with true. Inline dialogs
 * create a sector, unit or supplier and re-read that list, and pictures are uploaded through
 * PhotoUploader and linked to the product on save.
 */
#include "features/products/product_form_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "features/products/data/products_repository.h"
#include "features/sectors/data/sectors_repository.h"
#include "features/suppliers/data/suppliers_repository.h"
#include "features/units/data/units_repository.h"
#include "shared/data/supabase_photo_storage.h"
#include "shared/errors/map_error.h"
#include "shared/models/catalog_registers.h"
#include "shared/models/product.h"
#include "shared/models/session_context.h"
#include "shared/providers/session_provider.h"
#include "shared/services/default_photo_picker.h"
#include "shared/services/photo_uploader.h"
#include "shared/utils/formats.h"
#include "shared/widgets/card.h"
#include "shared/widgets/chip.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/form_action.h"
#include "shared/widgets/form_page_frame.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_dialog.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/money_mask_input.h"
#include "shared/widgets/product_thumb.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/status_message.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Maximum width of the form column.
constexpr int formMaxWidth = 520;
// Side in pixels of each square picture slot, whether filled or empty.
constexpr int slotSide = 96;
// The longest trimmed name that validate accepts.
constexpr int nameMaxLength = 200;

// The shortest decimal text of a quantity with a comma, keeping one decimal: 5 gives "5,0".
QString quantityText(double value)
{
    // Up to 15 significant digits, so 2.5 gives "2.5" and 5 gives "5". An integer then gets ".0"
    // appended, while an exponent form such as "1e+20" is left alone; the last step turns the dot
    // into a comma.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

// The supplier's name, with its trade name in parentheses when one is present and not empty.
QString supplierLabel(const Supplier &supplier)
{
    const QString trade = supplier.tradeName.value_or(QString());
    return trade.isEmpty() ? supplier.name : QStringLiteral("%1 (%2)").arg(supplier.name, trade);
}

// The dialogs of the inline creations: a required name, and for units an optional symbol.
// Finishes with the trimmed texts, or a null result when cancelled.
class NameDialog : public MaterialDialog
{
public:
    NameDialog(QWidget *context, const QString &title, const QString &nameLabel, int nameLength,
               bool withSymbol)
        : MaterialDialog(context, title)
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        m_name = new TextField(nameLabel, content);
        // The length cap comes from each caller: 120 for sectors and suppliers, 60 for units.
        m_name->lineEdit()->setMaxLength(nameLength);
        column->addWidget(m_name);
        // The symbol field exists only for units. Without it the result's second entry is an empty
        // string, so the list always has two items.
        if (withSymbol) {
            m_symbol = new TextField(QStringLiteral("Símbolo"), content);
            m_symbol->setHelperText(QStringLiteral("Ex.: un, kg, L"));
            m_symbol->lineEdit()->setMaxLength(12);
            column->addWidget(m_symbol);
        }
        setContent(content);
        addAction(QStringLiteral("Cancelar"), QVariant());
        MaterialButton *create
            = addButton(QStringLiteral("Criar"), MaterialButton::Variant::Filled);
        connect(create, &MaterialButton::clicked, this, [this] {
            const QString name = m_name->text().trimmed();
            // An empty name keeps the dialog open; nothing marks the field as wrong.
            if (name.isEmpty())
                return;
            done(QStringList{name, m_symbol ? m_symbol->text().trimmed() : QString()});
        });
        // Enter in the name field clicks Criar, so it goes through the same empty-name check.
        connect(m_name, &TextField::returnPressed, create, &MaterialButton::click);
        // Focus is deferred until the dialog is on screen; m_name as context drops the call if the
        // field is gone.
        QTimer::singleShot(0, m_name, [field = m_name] { field->lineEdit()->setFocus(); });
    }

private:
    TextField *m_name = nullptr;
    TextField *m_symbol = nullptr;
};

// Returns the dialog's two trimmed texts, or an empty list when cancelled, since a null QVariant
// converts to an empty list.
QCoro::Task<QStringList> askName(QWidget *context, QString title, QString nameLabel, int nameLength,
                                 bool withSymbol)
{
    auto *dialog = new NameDialog(context, title, nameLabel, nameLength, withSymbol);
    const QVariant result = co_await dialog->open();
    co_return result.toStringList();
}

// An icon button level with an outlined field's box, below the room of its floating label.
QVBoxLayout *besideField(QWidget *button)
{
    auto *column = new QVBoxLayout;
    // The 16-pixel top margin is the room of the field's floating label; the stretch keeps the
    // button from growing downward.
    column->setContentsMargins(0, 16, 0, 0);
    column->addWidget(button);
    column->addStretch(1);
    return column;
}

// Heading for the pictures and suppliers sections.
QLabel *heading(const QString &text, QWidget *parent)
{
    return makeTextLabel(text, TextStyle::TitleSmall, QColor(AppColors::onSurface), {}, parent);
}

} // namespace

// buildForm must run before the barcode is set, since it creates m_barcode. initialBarcode
// prefills the field for a new product.
ProductFormPage::ProductFormPage(SessionProvider &session, QString productId,
                                 QString initialBarcode, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_productId(std::move(productId))
    , m_repository(std::make_shared<ProductsRepository>())
    , m_uploader(std::make_unique<PhotoUploader>(DefaultPhotoPicker::shared(),
                                                 SupabasePhotoStorage::shared()))
{
    m_frame = FormPageFrame::build(this, isEditing() ? QStringLiteral("Editar produto") : QStringLiteral("Novo produto"), buildForm());

    // When editing, load replaces this with the product's own barcode, or an empty text if it has
    // none.
    m_barcode->setText(initialBarcode);
    // Not awaited; load ends by calling showForm on the frame.
    load();
}

ProductFormPage::~ProductFormPage() = default;

// Replaces the uploader, so only picks started after this call use the new services; the uploader
// built in the constructor uses the shared default picker and storage.
void ProductFormPage::setPhotoServices(PhotoPicker &picker, PhotoStorage &storage)
{
    m_uploader = std::make_unique<PhotoUploader>(picker, storage);
}

// The permission is read once and cached in m_mayManage; later calls return the cached answer even
// if the session changes.
bool ProductFormPage::mayManageProducts()
{
    if (!m_mayManage)
        m_mayManage = m_session.hasPermission(QStringLiteral("manage_products"));
    return *m_mayManage;
}

// A new product always takes a sale price; editing one needs change_sale_price.
bool ProductFormPage::mayChangePrice() const
{
    return !isEditing() || m_session.hasPermission(QStringLiteral("change_sale_price"));
}

// Widgets that depend on manage_products (picture slots, catalog and payable switches, the add
// buttons) are not created at all without it. Their pointers stay null, and the code that uses
// them checks for that.
QWidget *ProductFormPage::buildForm()
{
    auto *form = new QWidget;
    form->setMaximumWidth(formMaxWidth);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_name = new TextField(QStringLiteral("Nome *"), form);
    column->addWidget(m_name);
    // The kit's fields are single-line; a long description scrolls inside its field.
    m_description = new TextField(QStringLiteral("Descrição"), form);
    column->addWidget(m_description);
    m_barcode = new TextField(QStringLiteral("Código de barras"), form);
    // Barcodes are codes, not words: no automatic capitals or predictive text.
    m_barcode->lineEdit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    column->addWidget(m_barcode);

    if (mayManageProducts()) {
        column->addWidget(heading(QStringLiteral("Imagens (até 3)"), form));
        m_picturesRow = new QWidget(form);
        m_picturesLayout = new QHBoxLayout(m_picturesRow);
        m_picturesLayout->setContentsMargins(0, 0, 0, 0);
        m_picturesLayout->setSpacing(12);
        column->addWidget(m_picturesRow);
        // Draws the empty slots right away; load draws them again with any stored pictures.
        showPictures();
        m_catalog = new MaterialSwitch(QStringLiteral("No catálogo"), form);
        // Checked by default, but load sets both switches from the loaded flags in every case.
        m_catalog->setChecked(true);
        m_payable = new MaterialSwitch(QStringLiteral("Criar contas a pagar"), form);
        column->addWidget(m_catalog);
        column->addWidget(m_payable);
    }

    auto *sectorRow = new QHBoxLayout;
    m_sector = new DropdownField(QStringLiteral("Setor"), form);
    sectorRow->addWidget(m_sector, 1);
    auto *unitRow = new QHBoxLayout;
    m_unit = new DropdownField(QStringLiteral("Unidade *"), form);
    unitRow->addWidget(m_unit, 1);
    if (mayManageProducts()) {
        auto *newSector = new IconButton(QStringLiteral("add"), form);
        newSector->setToolTip(QStringLiteral("Novo setor"));
        connect(newSector, &IconButton::clicked, this, [this] { createSector(); });
        sectorRow->addLayout(besideField(newSector));
        auto *newUnit = new IconButton(QStringLiteral("add"), form);
        newUnit->setToolTip(QStringLiteral("Nova unidade"));
        connect(newUnit, &IconButton::clicked, this, [this] { createUnit(); });
        unitRow->addLayout(besideField(newUnit));
    }
    column->addLayout(sectorRow);
    column->addLayout(unitRow);

    // The section's visibility is decided in showSuppliers, once the suppliers are known.
    m_suppliersSection = new QWidget(form);
    auto *suppliers = new QVBoxLayout(m_suppliersSection);
    suppliers->setContentsMargins(0, 0, 0, 0);
    suppliers->setSpacing(6);
    auto *suppliersHead = new QHBoxLayout;
    suppliersHead->addWidget(heading(QStringLiteral("Fornecedores"), m_suppliersSection), 1);
    if (mayManageProducts()) {
        auto *newSupplier = new MaterialButton(MaterialButton::Variant::Text,
                                               QStringLiteral("Novo"), m_suppliersSection);
        newSupplier->setIconName(QStringLiteral("add"));
        connect(newSupplier, &MaterialButton::clicked, this, [this] { createSupplier(); });
        suppliersHead->addWidget(newSupplier);
    }
    suppliers->addLayout(suppliersHead);
    suppliers->addWidget(makeTextLabel(QStringLiteral("Quem fornece este produto (opcional)"),
                                       TextStyle::BodySmall, QColor(AppColors::onSurfaceVariant),
                                       {}, m_suppliersSection));
    m_noSuppliers
        = makeTextLabel(QStringLiteral("Nenhum fornecedor cadastrado."), TextStyle::BodyMedium,
                        QColor(AppColors::onSurfaceVariant), {}, m_suppliersSection);
    suppliers->addWidget(m_noSuppliers);
    m_supplierChips = new QWidget(m_suppliersSection);
    m_supplierFlow = new FlowLayout(m_supplierChips);
    suppliers->addWidget(m_supplierChips);
    column->addWidget(m_suppliersSection);

    // The cost field exists in both modes; only its label, hint and position differ.
    m_costPrice = new MoneyMaskInput(form);
    // Initial stock exists only for a new product. When editing, m_initialStock stays null, and
    // validate and save skip it.
    if (!isEditing()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        m_initialStock = new TextField(QStringLiteral("Estoque inicial *"), form);
        m_initialStock->setHelperText(QStringLiteral("Quantidade já existente no negócio"));
        m_initialStock->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        m_initialStock->setText(QStringLiteral("0"));
        m_costPrice->setLabelText(QStringLiteral("Preço de custo *"));
        m_costPrice->setHintText(QStringLiteral("Custo de aquisição"));
        row->addWidget(m_initialStock, 1, Qt::AlignTop);
        row->addWidget(m_costPrice, 1, Qt::AlignTop);
        column->addLayout(row);
    } else {
        m_costPrice->setLabelText(QStringLiteral("Preço de custo"));
        m_costPrice->setHintText(
            QStringLiteral("Opcional — nas entradas (Fase 13) o custo é registrado por movimento"));
        column->addWidget(m_costPrice);
    }

    auto *stockRow = new QHBoxLayout;
    stockRow->setSpacing(12);
    m_minStock = new TextField(QStringLiteral("Estoque mínimo *"), form);
    m_minStock->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_minStock->setText(QStringLiteral("0"));
    m_salePrice = new MoneyMaskInput(form);
    m_salePrice->setLabelText(QStringLiteral("Preço de venda *"));
    m_salePrice->setValue(0.0);
    // Only a missing or unparseable value is rejected; zero passes.
    m_salePrice->setValidator([](std::optional<double> value) -> std::optional<QString> {
        if (!value)
            return QStringLiteral("Valor inválido");
        return std::nullopt;
    });
    // Disabled rather than hidden: the loaded price still shows and is still sent on save.
    if (!mayChangePrice()) {
        m_salePrice->setEnabled(false);
        m_salePrice->setHintText(QStringLiteral("Sem permissão para alterar o preço"));
    }
    stockRow->addWidget(m_minStock, 1, Qt::AlignTop);
    stockRow->addWidget(m_salePrice, 1, Qt::AlignTop);
    column->addLayout(stockRow);

    m_error = new StatusMessage(AppColors::onSurfaceVariant, form);
    column->addWidget(m_error);
    m_save = new MaterialButton(
        MaterialButton::Variant::Filled,
        isEditing() ? QStringLiteral("Salvar") : QStringLiteral("Criar produto"), form);
    column->addWidget(m_save);
    column->addStretch(1);

    // FormAction ties the save button, the status line and validate together for the submit in
    // save.
    m_action = new FormAction(this);
    m_action->setMainButton(m_save);
    m_action->setStatusLine(m_error);
    m_action->setCheck([this] { return validate(); });
    connect(m_save, &MaterialButton::clicked, this, [this] { save(); });
    return form;
}

QCoro::Task<void> ProductFormPage::load()
{
    // The reads run one after another, each followed by a check that the page still exists before
    // members are touched.
    QPointer<ProductFormPage> self(this);
    QString chosenSector;
    QString chosenUnit;
    const std::shared_ptr<ProductsRepository> repository = m_repository;
    try {
        const QList<Sector> sectors = co_await repository->listProductSectors();
        if (!self)
            co_return;
        // Inactive sectors and units are dropped, so a product whose unit is inactive opens with
        // no unit selected and must pick one before saving.
        for (const Sector &sector : sectors) {
            if (sector.isActive())
                m_sectors.append(sector);
        }
        const QList<Unit> units = co_await repository->listUnits();
        if (!self)
            co_return;
        for (const Unit &unit : units) {
            if (unit.isActive())
                m_units.append(unit);
        }
        m_suppliers = co_await repository->listActiveSuppliers();
        if (!self)
            co_return;
        if (isEditing()) {
            const Product product = co_await repository->getById(m_productId);
            if (!self)
                co_return;
            m_name->setText(product.name);
            m_description->setText(product.description.value_or(QString()));
            m_barcode->setText(product.barcode.value_or(QString()));
            chosenSector = product.sectorId.value_or(QString());
            chosenUnit = product.unitId;
            // The product's linked suppliers are selected by id even when they are missing from
            // the active list; such ids have no chip but stay in the set and are sent again on
            // save.
            for (const ProductSupplier &supplier : product.suppliers)
                m_selectedSuppliers.insert(supplier.id);
            m_minStock->setText(quantityText(product.minStock));
            m_salePrice->setValue(product.salePrice);
            m_costPrice->setValue(product.purchasePrice);
            m_imagePaths = product.imagePaths;
            // The loaded pictures and flags are kept apart so saveValues can send only what
            // changed.
            m_loadedImagePaths = product.imagePaths;
            m_loadedCatalog = product.showInCatalog;
            m_loadedPayable = product.createPayable;
        }
    } catch (...) {
        if (!self)
            co_return;
        m_error->showMessage(mapError(std::current_exception()).message(), true);
    }
    // m_catalog and m_payable exist only with manage_products.
    if (m_catalog) {
        m_catalog->setChecked(m_loadedCatalog);
        m_payable->setChecked(m_loadedPayable);
    }
    // A new product starts on the first active unit, system units first.
    if (chosenUnit.isEmpty() && !m_units.isEmpty())
        chosenUnit = m_units.first().id;
    // The filling runs after the try so it also happens after a failure, possibly with empty
    // lists.
    fillSectors(chosenSector);
    fillUnits(chosenUnit);
    showSuppliers();
    showPictures();
    m_loading = false;
    m_frame.showForm();
    // Deferred focus on the name field, once the form is on screen.
    QTimer::singleShot(0, m_name, [field = m_name] { field->lineEdit()->setFocus(); });
    emit loaded();
}

// Index 0 is "Sem setor" with empty data. An id that is empty or absent from the list gives
// findData -1, and max turns that into 0, so the product saves with no sector.
void ProductFormPage::fillSectors(const QString &chosenId)
{
    m_sector->clear();
    m_sector->addItem(QStringLiteral("Sem setor"), QString());
    for (const Sector &sector : std::as_const(m_sectors))
        m_sector->addItem(sector.name, sector.id);
    m_sector->setCurrentIndex(std::max(0, m_sector->findData(chosenId)));
}

// No empty entry here: an empty id, or one absent from the list, leaves no unit selected (-1),
// which validate reports.
void ProductFormPage::fillUnits(const QString &chosenId)
{
    m_unit->clear();
    for (const Unit &unit : std::as_const(m_units))
        m_unit->addItem(unit.label(), unit.id);
    m_unit->setCurrentIndex(chosenId.isEmpty() ? -1 : m_unit->findData(chosenId));
}

void ProductFormPage::showSuppliers()
{
    // The section hides only when there is no active supplier and the user cannot create one.
    m_suppliersSection->setVisible(!m_suppliers.isEmpty() || mayManageProducts());
    m_noSuppliers->setVisible(m_suppliers.isEmpty());
    // Rebuilds all chips: each layout item is taken out and its chip deleted before new ones are
    // made.
    while (QLayoutItem *item = m_supplierFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Supplier &supplier : std::as_const(m_suppliers)) {
        auto *chip = new Chip(supplierLabel(supplier), Chip::Kind::Filter, m_supplierChips);
        chip->setCheckable(true);
        // The state is set before the toggled connection, so restoring a selection doesn't call
        // setSupplierSelected.
        chip->setChecked(m_selectedSuppliers.contains(supplier.id));
        chip->setProperty("supplierId", supplier.id);
        // The id is captured by value, so each chip updates the set for its own supplier.
        connect(chip, &Chip::toggled, this,
                [this, id = supplier.id](bool checked) { setSupplierSelected(id, checked); });
        m_supplierFlow->addWidget(chip);
    }
}

// Set semantics: selecting twice, or removing an absent id, changes nothing.
void ProductFormPage::setSupplierSelected(const QString &supplierId, bool selected)
{
    if (selected)
        m_selectedSuppliers.insert(supplierId);
    else
        m_selectedSuppliers.remove(supplierId);
}

// Does nothing without manage_products, since the row was never built. Draws kMaxImages slots: the
// first ones show the stored pictures in order, and the rest show an add card.
void ProductFormPage::showPictures()
{
    if (!m_picturesLayout)
        return;
    while (QLayoutItem *item = m_picturesLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int index = 0; index < kMaxImages; ++index) {
        if (index < m_imagePaths.size()) {
            auto *thumb = new ProductThumb(m_imagePaths.at(index), slotSide, 12, m_picturesRow);
            thumb->setFixedSize(slotSide, slotSide);
            auto *remove = new IconButton(QStringLiteral("close"), thumb);
            remove->setToolTip(QStringLiteral("Remover foto"));
            remove->setIconSize(16);
            remove->setIconColor(QColor(AppColors::onError));
            remove->setStyleSheet(QString());
            // Top-right corner of the thumb: with a 96-pixel slot, the 28-pixel button spans x 66
            // to 94, 2 pixels in from the edge.
            remove->setGeometry(slotSide - 30, 2, 28, 28);
            fillBackground(remove, QColor(AppColors::error));
            // The captured index stays correct because every addition or removal redraws all the
            // slots.
            connect(remove, &IconButton::clicked, this, [this, index] { removePicture(index); });
            m_picturesLayout->addWidget(thumb);
        } else {
            auto *add = new Card(Card::Variant::Outlined, m_picturesRow);
            add->setClickable(true);
            add->setToolTip(QStringLiteral("Adicionar foto"));
            add->setFixedSize(slotSide, slotSide);
            auto *icon = new QLabel(add);
            icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("add_a_photo"),
                                                 QColor(AppColors::onSurfaceVariant), 32,
                                                 devicePixelRatioF()));
            auto *centre = new QVBoxLayout(add);
            centre->addWidget(icon, 0, Qt::AlignCenter);
            // Every empty slot opens the same picker, and the new picture goes to the end of the
            // list.
            connect(add, &Card::clicked, this, [this] { addPicture(); });
            m_picturesLayout->addWidget(add);
        }
    }
    m_picturesLayout->addStretch(1);
}

QCoro::Task<void> ProductFormPage::addPicture()
{
    QPointer<ProductFormPage> self(this);
    // m_addingPicture blocks a second pick while one is in progress, whichever empty slot is
    // clicked.
    if (m_imagePaths.size() >= kMaxImages || m_addingPicture)
        co_return;
    m_addingPicture = true;
    // A desktop has no camera, so the gallery is the only source and no sheet asks for one.
    std::optional<QString> path;
    try {
        // A null result means nothing was picked; only a thrown error reaches the catch.
        path = co_await m_uploader->pickAndUpload(this, PhotoSource::Gallery);
    } catch (...) {
        if (self) {
            // The flag is cleared only when the page still exists; a destroyed page has nothing to
            // reset.
            m_addingPicture = false;
            SnackBar::showMessage(this, QStringLiteral("Erro ao enviar foto: tente novamente"));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_addingPicture = false;
    // The limit again: the sheet left room for another slot to fill meanwhile.
    if (path && m_imagePaths.size() < kMaxImages) {
        m_imagePaths.append(*path);
        showPictures();
    }
}

void ProductFormPage::removePicture(int index)
{
    // Removes the path from the form's list only; the change reaches the product on save, when
    // saveValues compares the list with the loaded one.
    if (index < 0 || index >= m_imagePaths.size())
        return;
    m_imagePaths.removeAt(index);
    showPictures();
}

// Checks every field and sets or clears each one's error text without stopping at the first
// failure, so all problems show at once.
bool ProductFormPage::validate()
{
    bool valid = true;
    const QString name = m_name->text().trimmed();
    QString nameError;
    // The trimmed length counts: 200 characters pass, 201 fail.
    if (name.isEmpty())
        nameError = QStringLiteral("Informe o nome");
    else if (name.size() > nameMaxLength)
        nameError = QStringLiteral("Nome muito longo");
    m_name->setErrorText(nameError);
    valid = valid && nameError.isEmpty();

    const int barcodeLength = int(m_barcode->text().trimmed().size());
    // An empty barcode is allowed; otherwise it needs 4 to 64 characters after trimming, so "123"
    // fails and "1234" passes.
    const bool barcodeValid = barcodeLength == 0 || (barcodeLength >= 4 && barcodeLength <= 64);
    m_barcode->setErrorText(barcodeValid ? QString() : QStringLiteral("De 4 a 64 caracteres"));
    valid = valid && barcodeValid;

    const bool unitValid = m_unit->currentIndex() >= 0;
    m_unit->setErrorText(unitValid ? QString() : QStringLiteral("Selecione uma unidade"));
    valid = valid && unitValid;

    for (TextField *field : {m_initialStock, m_minStock}) {
        // m_initialStock is null when editing, and is skipped.
        if (!field)
            continue;
        const bool quantityValid = readQuantity(field->text()) >= 0;
        field->setErrorText(quantityValid ? QString() : QStringLiteral("Valor inválido"));
        valid = valid && quantityValid;
    }
    // Called outside the && chain so the price field shows its error even when another field has
    // already failed.
    const bool priceValid = m_salePrice->validate();
    return valid && priceValid;
}

QCoro::Task<void> ProductFormPage::save()
{
    // Snapshots the fields into input before submitting, so edits made while the save runs don't
    // change what is sent.
    ProductInput input;
    input.name = m_name->text().trimmed();
    const QString description = m_description->text().trimmed();
    if (!description.isEmpty())
        input.description = description;
    const QString barcode = m_barcode->text().trimmed();
    if (!barcode.isEmpty())
        input.barcode = barcode;
    const QString sector = m_sector->currentData().toString();
    if (!sector.isEmpty())
        input.sectorId = sector;
    input.unitId = m_unit->currentData().toString();
    input.minStock = readQuantity(m_minStock->text());
    // Falls back to 0 only for a value the price validator already rejects.
    input.salePrice = m_salePrice->value().value_or(0);
    input.purchasePrice = m_costPrice->value();
    // Zero when editing, since there is no initial stock field.
    const double initialStock = m_initialStock ? readQuantity(m_initialStock->text()) : 0;
    FormAction::Work work = [this, input, initialStock] {
        return saveValues(input, initialStock);
    };
    QPointer<ProductFormPage> self(this);
    const FormAction::Outcome outcome = co_await m_action->submit(std::move(work));
    // Only a success closes the page, with true, which the detail page takes as its cue to reload.
    if (self && outcome == FormAction::Outcome::Succeeded)
        finish(true);
}

QCoro::Task<void> ProductFormPage::saveValues(ProductInput input, double initialStock)
{
    // Copies: the page may close while the calls run, and the repository holds no state.
    const ProductsRepository products = *m_repository;
    // A set has no defined order, so the supplier ids go out in no particular order.
    const QStringList suppliers(m_selectedSuppliers.cbegin(), m_selectedSuppliers.cend());
    const bool manage = mayManageProducts();
    const QStringList images = m_imagePaths;
    const bool catalog = m_catalog && m_catalog->isChecked();
    const bool payable = m_payable && m_payable->isChecked();
    if (!isEditing()) {
        const QString id = co_await products.create(input, initialStock);
        // An empty id ends here without linking suppliers, pictures or flags.
        if (id.isEmpty())
            co_return;
        if (!suppliers.isEmpty())
            co_await products.setSuppliers(id, suppliers);
        // A new product sends catalog and payable only when they are switched on.
        if (manage) {
            if (!images.isEmpty())
                co_await products.setImages(id, images);
            if (catalog)
                co_await products.setCatalog(id, true);
            if (payable)
                co_await products.setCreatePayable(id, true);
        }
        co_return;
    }
    const QString id = m_productId;
    const QStringList loadedImages = m_loadedImagePaths;
    const bool loadedCatalog = m_loadedCatalog;
    const bool loadedPayable = m_loadedPayable;
    // Edits update the core fields first, then the links.
    co_await products.update(id, input);
    // The whole set every time: an empty selection unlinks every supplier.
    co_await products.setSuppliers(id, suppliers);
    if (manage) {
        // Pictures and flags are sent only when they differ from what load read. E.g. a product
        // loaded in the catalog and now unchecked gets setCatalog(id, false), while an unchanged
        // flag gets no call.
        if (images != loadedImages)
            co_await products.setImages(id, images);
        if (catalog != loadedCatalog)
            co_await products.setCatalog(id, catalog);
        if (payable != loadedPayable)
            co_await products.setCreatePayable(id, payable);
    }
}

// Inline creations need the session's organization for sectors and units; the backend stamps
// the supplier's itself.
QCoro::Task<void> ProductFormPage::createSector()
{
    QPointer<ProductFormPage> self(this);
    const QString organizationId
        = m_session.context() ? m_session.context()->organizationId() : QString();
    // With no organization in the session, no dialog opens and nothing is created.
    if (organizationId.isEmpty())
        co_return;
    const QStringList answer = co_await askName(this, QStringLiteral("Novo setor"),
                                                QStringLiteral("Nome do setor"), 120, false);
    if (!self || answer.isEmpty())
        co_return;
    const QString name = answer.first();
    const std::shared_ptr<ProductsRepository> repository = m_repository;
    const SectorsRepository creator;
    QList<Sector> sectors;
    try {
        // The list is read again after the creation, so the dropdown shows the backend's list, new
        // sector included.
        co_await creator.create(true, name, organizationId);
        sectors = co_await repository->listProductSectors();
    } catch (...) {
        if (self)
            SnackBar::showMessage(this, mapError(std::current_exception()).message());
        co_return;
    }
    if (!self)
        co_return;
    m_sectors.clear();
    QString chosen;
    for (const Sector &sector : std::as_const(sectors)) {
        if (!sector.isActive())
            continue;
        m_sectors.append(sector);
        // The first active sector whose name matches the typed one, ignoring case, becomes the
        // selection; with no match the dropdown falls back to "Sem setor".
        if (chosen.isEmpty() && sector.name.compare(name, Qt::CaseInsensitive) == 0)
            chosen = sector.id;
    }
    fillSectors(chosen);
}

QCoro::Task<void> ProductFormPage::createUnit()
{
    QPointer<ProductFormPage> self(this);
    const QString organizationId
        = m_session.context() ? m_session.context()->organizationId() : QString();
    if (organizationId.isEmpty())
        co_return;
    const QStringList answer = co_await askName(this, QStringLiteral("Nova unidade"),
                                                QStringLiteral("Nome *"), 60, true);
    // The dialog always gives two entries, so any other size means cancel.
    if (!self || answer.size() != 2)
        co_return;
    const QString name = answer.at(0);
    // An empty symbol is sent as no symbol.
    const std::optional<QString> symbol
        = answer.at(1).isEmpty() ? std::nullopt : std::optional<QString>(answer.at(1));
    const std::shared_ptr<ProductsRepository> repository = m_repository;
    const UnitsRepository creator;
    QList<Unit> units;
    try {
        // Units made from the form take fractional quantities.
        co_await creator.create(true, name, organizationId, symbol);
        units = co_await repository->listUnits();
    } catch (...) {
        if (self)
            SnackBar::showMessage(this, mapError(std::current_exception()).message());
        co_return;
    }
    if (!self)
        co_return;
    m_units.clear();
    // In the order of the read, system units first: an older unit of the same name wins.
    QString chosen;
    for (const Unit &unit : std::as_const(units)) {
        if (!unit.isActive())
            continue;
        m_units.append(unit);
        if (chosen.isEmpty() && unit.name.compare(name, Qt::CaseInsensitive) == 0)
            chosen = unit.id;
    }
    // With no matching unit, the unit selected before the dialog stays selected.
    fillUnits(chosen.isEmpty() ? m_unit->currentData().toString() : chosen);
}

QCoro::Task<void> ProductFormPage::createSupplier()
{
    // Needs no organization id. The new supplier's id joins the selection, so its chip comes back
    // checked when showSuppliers rebuilds the chips from the fresh list.
    QPointer<ProductFormPage> self(this);
    const QStringList answer = co_await askName(this, QStringLiteral("Novo fornecedor"),
                                                QStringLiteral("Nome *"), 120, false);
    if (!self || answer.isEmpty())
        co_return;
    const std::shared_ptr<ProductsRepository> repository = m_repository;
    QString id;
    const SuppliersRepository creator;
    QList<Supplier> suppliers;
    try {
        SupplierFields fields;
        fields.name = answer.first();
        id = co_await creator.create(fields);
        suppliers = co_await repository->listActiveSuppliers();
    } catch (...) {
        if (self)
            SnackBar::showMessage(this, mapError(std::current_exception()).message());
        co_return;
    }
    if (!self)
        co_return;
    m_suppliers = suppliers;
    // An empty id still refreshes the list but selects nothing.
    if (!id.isEmpty())
        m_selectedSuppliers.insert(id);
    showSuppliers();
}
