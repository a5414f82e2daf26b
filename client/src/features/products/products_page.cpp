/*
 * Lists products with a search box and sector and status filters, opening a product's detail on
 * click and the new-product form by button or Ctrl+N. Each reload bumps a generation counter and
 * starts load, which reads products, sectors and promotions together and applies them only if no
 * later load began and the page still exists. Keys typed into the search box feed a
 * KeystrokeDetector. Enter or Tab after a scanner burst, or a pause after one, looks the text up
 * as a barcode, then opens the product or offers to register it. Otherwise Enter just reloads with
 * the text as the search.
 */
#include "features/products/products_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "features/products/data/products_repository.h"
#include "features/products/product_detail_page.h"
#include "features/products/product_form_page.h"
#include "features/products/product_rows.h"
#include "features/promotions/data/promotions_repository.h"
#include "shared/errors/map_error.h"
#include "shared/models/catalog_registers.h"
#include "shared/models/product.h"
#include "shared/models/promotion.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/keystroke_detector.h"
#include "shared/widgets/alert_dialog.h"
#include "shared/widgets/dropdown_field.h"
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/photo_thumbnail_source.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Quiet time after the last text change before the burst check runs. It restarts on every change.
constexpr int searchPauseMs = 120;
// Below this many characters a pause never looks the text up as a barcode.
constexpr int barcodeMinLength = 4;
constexpr int thumbSide = 64;

// Covers Enter from both the main keyboard and the keypad.
bool endsInput(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab;
}

} // namespace

ProductsPage::ProductsPage(SessionProvider &session, bool belowMinimumOnly, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_belowMinimumOnly(belowMinimumOnly)
    , m_repository(std::make_shared<ProductsRepository>())
    , m_promotions(std::make_shared<PromotionsRepository>())
    , m_keys(std::make_unique<KeystrokeDetector>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 0);
    layout->setSpacing(12);

    // With no view permission the page is only this message, and m_list and m_search stay null.
    // reload and showEvent check for that before touching them. m_loading is cleared so isLoading
    // reports done.
    if (!m_session.hasPermission(QStringLiteral("view_products"))) {
        m_loading = false;
        layout->addWidget(makeTextLabel(QStringLiteral("Sem permissão para ver produtos."),
                                        TextStyle::BodyLarge, QColor(AppColors::onSurfaceVariant),
                                        LabelFlag::Centred | LabelFlag::WordWrap),
                          1);
        return;
    }

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_search = new TextField(QString(), this);
    m_search->setDense(true);
    m_search->setLeadingIconName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("Buscar por nome ou código de barras"));
    m_search->lineEdit()->installEventFilter(this);
    searchRow->addWidget(m_search, 1);
    // The camera reader and the catalog PDF have no home on the desktop yet: no buttons for them.
    if (m_session.hasPermission(QStringLiteral("create_products"))) {
        m_newButton
            = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Novo"), this);
        m_newButton->setIconName(QStringLiteral("add"));
        m_newButton->setToolTip(QStringLiteral("Novo produto (Ctrl+N)"));
        connect(m_newButton, &MaterialButton::clicked, this, [this] { openNewForm(); });
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
        // Ctrl+N fires only while focus is on this page or one of its children.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { openNewForm(); });
        searchRow->addWidget(m_newButton);
    }
    layout->addLayout(searchRow);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(8);
    m_sectorFilter = new DropdownField(QStringLiteral("Setor"), this);
    // Empty data means no sector chosen. fillSectors rebuilds these items after every successful
    // load.
    m_sectorFilter->addItem(QStringLiteral("Todos"), QString());
    m_sectorFilter->setCurrentIndex(0);
    m_statusFilter = new DropdownField(QStringLiteral("Status"), this);
    m_statusFilter->addItem(QStringLiteral("Ativos"), QStringLiteral("active"));
    m_statusFilter->addItem(QStringLiteral("Inativos"), QStringLiteral("inactive"));
    m_statusFilter->addItem(QStringLiteral("Todos"), QString());
    m_statusFilter->setCurrentIndex(0);
    filters->addWidget(m_sectorFilter, 1);
    filters->addWidget(m_statusFilter, 1);
    layout->addLayout(filters);
    // Picking a filter stores its item data and reloads from the repository; nothing is filtered
    // locally.
    connect(m_sectorFilter, &DropdownField::activated, this, [this](int index) {
        m_sectorId = m_sectorFilter->itemData(index).toString();
        reload();
    });
    connect(m_statusFilter, &DropdownField::activated, this, [this](int index) {
        m_status = m_statusFilter->itemData(index).toString();
        reload();
    });

    m_list = new ItemList(this);
    m_list->setActivation(ItemList::Activation::SingleClick);
    m_list->setSearchBuddy(m_search->lineEdit());
    m_list->delegate()->setLeadingSize(thumbSide);
    m_list->setEmptyState(QStringLiteral("inventory_2"),
                          QStringLiteral("Nenhum produto encontrado"));
    m_thumbnails = new PhotoThumbnailSource(this);
    m_list->setThumbnailSource(m_thumbnails);
    connect(m_list, &ItemList::activated, this,
            [this](const QVariant &id) { openDetail(id.toString()); });

    // The error view's retry action runs the same reload as a filter change.
    m_errorView = new LoadErrorView(
        QString(), [this] { reload(); }, this);
    auto *body = new QWidget(this);
    // The stack shows either the list or the error view, never both; load switches between them.
    m_body = new QStackedLayout(body);
    m_body->addWidget(m_list);
    m_body->addWidget(m_errorView);
    layout->addWidget(body, 1);

    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(searchPauseMs);
    connect(m_debounce, &QTimer::timeout, this, [this] {
        // Only a scanner that sends no Enter pauses after a burst; a person typing a name and
        // stopping to think is searching, not reading a code.
        if (m_keys->isScannerBurst())
            resolveBarcode(m_search->text());
    });
    connect(m_search, &TextField::textChanged, this, &ProductsPage::onSearchTextChanged);
    connect(m_search, &TextField::returnPressed, this, &ProductsPage::reload);

    reload();
}

ProductsPage::~ProductsPage() = default;

void ProductsPage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (m_search)
        QTimer::singleShot(0, m_search, [search = m_search] { search->lineEdit()->setFocus(); });
}

void ProductsPage::reload()
{
    if (!m_list)
        return;
    // Pre-increment: this load's number becomes the newest, so any load still running sees a
    // mismatch and discards its results.
    load(++m_generation);
}

QCoro::Task<void> ProductsPage::load(quint64 generation)
{
    // The QPointer turns null if the page is deleted while a co_await is pending, and it is
    // checked before any member is touched afterwards.
    QPointer<ProductsPage> self(this);
    m_loading = true;
    m_list->setLoading(true);
    m_body->setCurrentWidget(m_list);
    ProductFilter filter;
    filter.status = m_status;
    filter.search = m_search->text();
    filter.sectorId = m_sectorId;
    // The reads run side by side, each under the repository's time limit.
    // Kept alive here: the page may close while the reads run.
    const std::shared_ptr<ProductsRepository> repository = m_repository;
    // All three requests start before the first co_await, so they run concurrently. If any one
    // throws, the remaining results are not used and the error view is shown instead.
    auto products = repository->list(filter);
    auto sectors = repository->listProductSectors();
    const std::shared_ptr<PromotionsRepository> promotionsRepository = m_promotions;
    auto promotions = promotionsRepository->listV2();
    QList<Product> loadedProducts;
    QList<Sector> loadedSectors;
    QList<Promotion> loadedPromotions;
    std::exception_ptr failure;
    try {
        loadedProducts = co_await std::move(products);
        loadedSectors = co_await std::move(sectors);
        loadedPromotions = co_await std::move(promotions);
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer load owns the list; a closed page has nothing to show.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    m_list->setLoading(false);
    if (failure) {
        // mapError turns whatever was thrown into a message the user can read.
        m_errorView->setMessage(mapError(failure).message());
        m_body->setCurrentWidget(m_errorView);
        // loaded is emitted on failure too, so waiters learn the load ended either way.
        emit loaded();
        co_return;
    }
    // Sectors are filled first, so the filter shows the current names before the rows change.
    fillSectors(loadedSectors);
    m_promotionList = std::move(loadedPromotions);
    setProducts(std::move(loadedProducts));
    emit loaded();
}

void ProductsPage::setProducts(QList<Product> products)
{
    if (m_belowMinimumOnly) {
        // Keeps only products strictly below their minimum, matching stockLine's alert: stock 2
        // with minimum 5 stays, 5 with 5 goes.
        products.removeIf(
            [](const Product &product) { return product.currentStock >= product.minStock; });
    }
    m_products = std::move(products);
    showProducts();
}

void ProductsPage::fillSectors(const QList<Sector> &sectors)
{
    m_sectorFilter->clear();
    m_sectorFilter->addItem(QStringLiteral("Todos"), QString());
    for (const Sector &sector : sectors)
        m_sectorFilter->addItem(sector.name, sector.id);
    m_sectorFilter->setCurrentIndex(std::max(0, m_sectorFilter->findData(m_sectorId)));
}

void ProductsPage::showProducts()
{
    // Validity is judged at render time, so a promotion can drop out on a later reload even with
    // the same list.
    const PromotionLabels labels = promotionLabels(m_promotionList, QDateTime::currentDateTime());
    std::vector<ListItem> rows;
    rows.reserve(size_t(m_products.size()));
    for (const Product &product : std::as_const(m_products))
        rows.push_back(productRow(product, labels.labelFor(product.name)));
    m_list->setItems(std::move(rows));
}

void ProductsPage::onSearchTextChanged(const QString &text)
{
    // Every change cancels a pending check. Texts shorter than barcodeMinLength never start a new
    // one, so after "abcd" becomes "abc" no lookup follows.
    m_debounce->stop();
    if (text.size() >= barcodeMinLength)
        m_debounce->start();
}

bool ProductsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (m_search && watched == m_search->lineEdit()) {
        if (event->type() == QEvent::KeyPress)
            return onSearchKey(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::FocusOut)
            m_keys->reset();
    }
    return Page::eventFilter(watched, event);
}

// Scanners type a code as a burst of keys closed by Enter or Tab; people type slower.
bool ProductsPage::onSearchKey(QKeyEvent *event)
{
    if (!endsInput(event->key())) {
        // Only printable keys count as typing. Arrows, modifiers and other keys with no text leave
        // the detector alone.
        if (!event->text().isEmpty() && event->text().at(0).isPrint())
            m_keys->registerKey();
        // The key still reaches the line edit.
        return false;
    }
    const QString text = m_search->text().trimmed();
    // Enter or Tab on a blank field is left to the line edit.
    if (text.isEmpty())
        return false;
    // Read before reset, which would clear the burst.
    const bool scanned = m_keys->isScannerBurst();
    m_keys->reset();
    if (scanned)
        resolveBarcode(text);
    else
        reload();
    // The key is consumed, so Tab does not move focus and the line edit never handles this Enter
    // itself.
    return true;
}

QCoro::Task<void> ProductsPage::resolveBarcode(QString text)
{
    QPointer<ProductsPage> self(this);
    const QString code = text.trimmed();
    if (code.isEmpty())
        co_return;
    // Stopped so a pending pause check does not look the same code up a second time.
    m_debounce->stop();
    const std::shared_ptr<ProductsRepository> repository = m_repository;
    std::optional<Product> product;
    try {
        product = co_await repository->findByBarcode(code);
    } catch (...) {
        // The error is shown only while the page still exists.
        if (self)
            SnackBar::showMessage(this, mapError(std::current_exception()).message());
        co_return;
    }
    if (!self)
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    if (product) {
        // Opens the found product; the search is cleared afterwards.
        co_await navigator->push(new ProductDetailPage(m_session, product->id));
    } else {
        // Not found: the user is asked whether to register a product with this code, which the
        // form receives prefilled.
        const bool wanted = co_await AlertDialog::confirm(
            this, QStringLiteral("Código não cadastrado"),
            QStringLiteral("Nenhum produto encontrado com o código \"%1\". Deseja cadastrar um "
                           "novo produto?")
                .arg(code),
            QStringLiteral("Cadastrar"));
        if (!self || !wanted)
            co_return;
        // Whatever the form's result, the search is cleared and the list read again.
        co_await navigator->push(new ProductFormPage(m_session, QString(), code));
    }
    if (!self)
        co_return;
    // Clearing the text fires textChanged, and onSearchTextChanged then stops the timer without
    // restarting it.
    m_search->setText(QString());
    reload();
}

QCoro::Task<void> ProductsPage::openDetail(QString productId)
{
    QPointer<ProductsPage> self(this);
    Navigator *navigator = Navigator::of(this);
    // An activated row with no id opens nothing.
    if (!navigator || productId.isEmpty())
        co_return;
    co_await navigator->push(new ProductDetailPage(m_session, productId));
    // The list is read again after the detail page closes, whatever happened there.
    if (self)
        reload();
}

QCoro::Task<void> ProductsPage::openNewForm()
{
    QPointer<ProductsPage> self(this);
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The form finishes with true only once saved. Any other result, including closing it without
    // saving, leaves the list as is.
    const QVariant saved = co_await navigator->push(new ProductFormPage(m_session));
    if (self && saved.toBool())
        reload();
}
