/*
 * Lets a stock form choose one product in three ways: typing a code and pressing Return, which
 * runs lookUpBarcode against a StockRepository; picking a drop-down row, whose index maps back
 * into m_products; or chooseById from the owning form. Every path ends in choose, which stores the
 * product in m_product, appends it to m_products when missing, rebuilds the drop-down rows with
 * showRows, rebuilds the summary area with showProduct and then emits productChanged. The summary
 * area is torn down and rebuilt on each choice, so m_stock only ever points into the current
 * summary. setProducts replaces the list but leaves m_product as it is.
 */
#include "features/stock/stock_product_picker.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/stock/data/stock_repository.h"
#include "shared/errors/map_error.h"
#include "shared/utils/formats.h"
#include "shared/widgets/card.h"
#include "shared/widgets/product_image_gallery.h"
#include "shared/widgets/searchable_dropdown_field.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Fixed height in pixels given to each ProductImageGallery that showProduct builds.
constexpr int galleryHeight = 180;

// A drop-down row's subtitle is the trimmed description, when it is not empty, joined by a bullet
// to the stock text. A product with no description gets only "estoque: " followed by formatQty of
// its stock.
QString productSubtitle(const Product &product)
{
    const QString stock = QStringLiteral("estoque: ") + formatQty(product.currentStock);
    const QString description = product.description.value_or(QString()).trimmed();
    return description.isEmpty() ? stock : description + QStringLiteral(" • ") + stock;
}

// A name kept to two lines: what does not fit ends in an ellipsis.
QLabel *nameLabel(const QString &name, TextStyle style, QWidget *parent)
{
    QLabel *label
        = makeTextLabel(name, style, QColor(AppColors::onSurface), LabelFlag::WordWrap, parent);
    // Caps the height at two line spacings of the label's own font, so a long wrapped name cannot
    // grow the summary past two lines; the tooltip keeps the full name.
    label->setMaximumHeight(2 * QFontMetrics(label->font()).lineSpacing());
    label->setToolTip(name);
    return label;
}

} // namespace

StockProductPicker::StockProductPicker(Summary summary, QWidget *parent)
    : QWidget(parent)
    , m_summary(summary)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Desktops have no camera, so the code comes from the keyboard or a scanner that types.
    m_barcode = new TextField(QStringLiteral("Código de barras"), this);
    // Automatic capitals and word prediction are off, so a typed or scanned code reaches text()
    // exactly as entered.
    m_barcode->lineEdit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // The returned task is not awaited here; the m_lookingUp flag inside lookUpBarcode drops a
    // second Return while a lookup is still running.
    connect(m_barcode, &TextField::returnPressed, this, [this] { lookUpBarcode(); });
    column->addWidget(m_barcode);

    m_productField = new SearchableDropdownField(QStringLiteral("Produto *"), this);
    m_productField->setSearchLabel(QStringLiteral("Buscar por nome ou descrição"));
    connect(m_productField, &SearchableDropdownField::chosen, this, [this](int index) {
        // The index maps straight into m_products because showRows builds the rows from that list
        // in the same order; a negative or out-of-range index changes nothing.
        if (index >= 0 && index < m_products.size())
            choose(m_products.at(index));
    });
    column->addWidget(m_productField);

    m_chosen = new QWidget(this);
    m_chosenLayout = new QVBoxLayout(m_chosen);
    m_chosenLayout->setContentsMargins(0, 0, 0, 0);
    m_chosenLayout->setSpacing(8);
    // Hidden until a product is chosen; showProduct sets its visibility on every rebuild.
    m_chosen->hide();
    column->addWidget(m_chosen);
}

void StockProductPicker::setProducts(QList<Product> products)
{
    m_products = std::move(products);
    showRows();
}

bool StockProductPicker::chooseById(const QString &productId)
{
    for (const Product &product : std::as_const(m_products)) {
        if (product.id == productId) {
            choose(product);
            return true;
        }
    }
    return false;
}

void StockProductPicker::choose(const Product &product)
{
    m_product = product;
    // A product found by its code may be missing from the active list; it joins it so the
    // drop-down shows what is chosen.
    const bool listed
        = std::any_of(m_products.cbegin(), m_products.cend(),
                      [&product](const Product &item) { return item.id == product.id; });
    if (!listed)
        m_products.append(product);
    // Rows and summary are updated before the signal, so listeners reading product() or
    // stockText() see the new choice.
    showRows();
    showProduct();
    emit productChanged();
}

QString StockProductPicker::stockText() const
{
    // Uses the same formatQty call as the summary label, so the text equals what the picker shows.
    return m_product ? formatQty(m_product->currentStock) : QString();
}

void StockProductPicker::showRows()
{
    const std::function<QString(const Product &)> labelOf = [](const Product &product) {
        return product.name;
    };
    const std::function<QString(const Product &)> subtitleOf = productSubtitle;
    SearchablePickerOptions<Product> options;
    options.imageOf = [](const Product &product) {
        return product.coverPath().value_or(QString());
    };
    // The chosen id is captured by value, so the isSelected predicate does not read m_product
    // later.
    const QString chosenId = m_product ? m_product->id : QString();
    options.isSelected = [chosenId](const Product &product) {
        return product.id == chosenId;
    };
    m_productField->setRows(pickerRowsOf(m_products, labelOf, subtitleOf, options));
    // Keeps the last matching index; it stays -1 when the chosen product is not in m_products,
    // which leaves the drop-down with no current row.
    int current = -1;
    for (int index = 0; index < m_products.size(); ++index) {
        if (m_products.at(index).id == chosenId)
            current = index;
    }
    m_productField->setCurrentIndex(current);
}

void StockProductPicker::showProduct()
{
    // Deletes every widget of the previous summary, including the label m_stock pointed to, which
    // is why m_stock is cleared before anything else runs.
    while (QLayoutItem *item = m_chosenLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_stock = nullptr;
    m_chosen->setVisible(m_product.has_value());
    if (!m_product)
        return;
    m_chosenLayout->addWidget(
        new ProductImageGallery(m_product->imagePaths, galleryHeight, m_chosen));
    const QString stock = formatQty(m_product->currentStock);
    // StockLine puts the name and the "Estoque: " line straight into the layout and returns early,
    // so the card below is built only for SystemStockCard.
    if (m_summary == Summary::StockLine) {
        m_chosenLayout->addWidget(nameLabel(m_product->name, TextStyle::TitleMedium, m_chosen));
        m_stock = makeTextLabel(QStringLiteral("Estoque: ") + stock, TextStyle::BodyMedium,
                                QColor(AppColors::onSurfaceVariant), {}, m_chosen);
        m_chosenLayout->addWidget(m_stock);
        return;
    }
    auto *card = new Card(Card::Variant::Filled, m_chosen);
    auto *lines = new QVBoxLayout(card);
    lines->setContentsMargins(16, 12, 16, 12);
    lines->setSpacing(4);
    lines->addWidget(nameLabel(m_product->name, TextStyle::TitleMedium, card));
    lines->addWidget(makeTextLabel(QStringLiteral("Estoque do sistema"), TextStyle::BodySmall,
                                   QColor(AppColors::onSurfaceVariant), {}, card));
    m_stock
        = makeTextLabel(stock, TextStyle::HeadlineMedium, QColor(AppColors::onSurface), {}, card);
    lines->addWidget(m_stock);
    m_chosenLayout->addWidget(card);
}

QCoro::Task<void> StockProductPicker::lookUpBarcode()
{
    // Surrounding spaces are ignored; an empty field, or a lookup already in flight, does nothing.
    const QString code = m_barcode->text().trimmed();
    if (code.isEmpty() || m_lookingUp)
        co_return;
    // The QPointer becomes null if the picker is destroyed during the co_await, and it is checked
    // before any member is touched afterwards.
    QPointer<StockProductPicker> self(this);
    m_lookingUp = true;
    std::optional<Product> found;
    try {
        const StockRepository repository;
        found = co_await repository.findByBarcode(code);
    } catch (...) {
        // A failure clears the flag so the next Return can try again, shows the mapped error and
        // leaves the current choice unchanged.
        if (self) {
            m_lookingUp = false;
            SnackBar::showMessage(this, mapError(std::current_exception()).message());
        }
        co_return;
    }
    if (!self)
        co_return;
    m_lookingUp = false;
    // No match keeps the current choice and only reports it.
    if (!found) {
        SnackBar::showMessage(this, QStringLiteral("Produto não encontrado."));
        co_return;
    }
    // Going through choose adds a found product that is not listed to m_products, so the drop-down
    // can show it.
    choose(*found);
}
