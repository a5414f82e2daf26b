/*
 * Shows one product read from ProductsRepository and runs the actions on it. Each reload bumps a
 * generation number and starts load, which reads the product and its price history. On failure
 * load shows the error view; otherwise showProduct rebuilds the whole scroll content through the
 * build helpers, from m_shown and m_history. The price, status and cost-method actions go through
 * runAction, which reports a failure in a snack bar and reloads on success. Edit reloads only when
 * the form reports a save, and delete finishes the page. Coroutines that touch the page after an
 * await first check a QPointer, since the page can be destroyed while a call is pending.
 */
#include "features/products/product_detail_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "features/products/data/products_repository.h"
#include "features/products/product_form_page.h"
#include "features/stock/stock_entry_form_page.h"
#include "shared/errors/map_error.h"
#include "shared/navigation/navigator.h"
#include "shared/providers/session_provider.h"
#include "shared/utils/formats.h"
#include "shared/widgets/alert_dialog.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/card.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/confirm_delete_dialog.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_dialog.h"
#include "shared/widgets/product_image_gallery.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Upper bound on the content column's width, set in showProduct; the scroll area itself can be
// wider.
constexpr int contentMaxWidth = 720;
// Height in pixels handed to ProductImageGallery for the pictures strip.
constexpr int galleryHeight = 240;
// Shown for a missing or empty optional text, such as a supplier with neither phone nor email.
const QString none = QStringLiteral("—");

// Any product whose isActive() is false reads as inactive; there is no third state here.
QString statusText(const Product &product)
{
    return product.isActive() ? QStringLiteral("Ativo") : QStringLiteral("Inativo");
}

// A small label above a large value.
QWidget *figureCard(const QString &title, const QString &value, const QColor &valueColour,
                    QWidget *parent)
{
    // The title is drawn in a muted colour and the value in the caller's colour, which is how the
    // current stock turns red below the minimum. The 140 minimum width keeps short values from
    // making narrow cards in the flow layout.
    auto *card = new Card(Card::Variant::Outlined, parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    column->addWidget(makeTextLabel(title, TextStyle::LabelMedium,
                                    QColor(AppColors::onSurfaceVariant), {}, card));
    column->addWidget(makeTextLabel(value, TextStyle::TitleLarge, valueColour, {}, card));
    card->setMinimumWidth(140);
    return card;
}

// One row of the details card. The label gets a minimum width of 140 so values in consecutive rows
// start at the same x. The value takes the stretch and wraps, so a long description grows the row
// downward instead of widening it.
QWidget *labelledRow(const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *name
        = makeTextLabel(label, TextStyle::BodyMedium, QColor(AppColors::onSurfaceVariant), {}, row);
    name->setMinimumWidth(140);
    layout->addWidget(name, 0, Qt::AlignTop);
    layout->addWidget(makeTextLabel(value, TextStyle::BodyMedium, QColor(AppColors::onSurface),
                                    LabelFlag::WordWrap, row),
                      1);
    return row;
}

// Section title used above the suppliers and the price history.
QLabel *heading(const QString &text, QWidget *parent)
{
    return makeTextLabel(text, TextStyle::TitleMedium, QColor(AppColors::onSurface), {}, parent);
}

// Only the exact string "fifo" maps to FIFO; "avg" and any other or empty value read as the
// weighted average.
QString methodName(const QString &method)
{
    return method == QLatin1String("fifo") ? QStringLiteral("FIFO")
                                           : QStringLiteral("Média ponderada");
}

// "Alterar preço de venda": finishes with the typed price and reason, or null when cancelled.
class PriceDialog : public MaterialDialog
{
public:
    PriceDialog(QWidget *context, double current)
        : MaterialDialog(context, QStringLiteral("Alterar preço de venda"))
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        // Current price shown for reference. The field below starts with the same amount as plain
        // text with two decimals and a dot, e.g. 12.5 becomes "12.50", which changePrice parses
        // back unchanged.
        column->addWidget(makeTextLabel(QStringLiteral("Atual: ") + formatMoney(current),
                                        TextStyle::BodyMedium, QColor(AppColors::onSurfaceVariant),
                                        {}, content));
        m_price = new TextField(QStringLiteral("Novo preço"), content);
        m_price->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        m_price->setText(QString::number(current, 'f', 2));
        m_reason = new TextField(QStringLiteral("Motivo (opcional)"), content);
        column->addWidget(m_price);
        column->addWidget(m_reason);
        setContent(content);
        // Cancelar finishes with a null QVariant, which converts to an empty list, so changePrice
        // tells a cancel by the list not having two items.
        addAction(QStringLiteral("Cancelar"), QVariant());
        MaterialButton *confirm
            = addButton(QStringLiteral("Confirmar"), MaterialButton::Variant::Filled);
        connect(confirm, &MaterialButton::clicked, this, [this] {
            // Always two entries holding the raw texts; parsing and validation happen in
            // changePrice, not here.
            done(QStringList{m_price->text(), m_reason->text()});
        });
        // Deferred to the next event-loop turn so focus and selection apply after the dialog is on
        // screen. Using m_price as context drops the call if the field is gone by then. Selecting
        // all lets the user type over the old price.
        QTimer::singleShot(0, m_price, [field = m_price] {
            field->lineEdit()->setFocus();
            field->lineEdit()->selectAll();
        });
    }

private:
    TextField *m_price = nullptr;
    TextField *m_reason = nullptr;
};

// Holds the repository (its unnamed first parameter, kept in the frame) until its call ends,
// whatever happens to the page meanwhile.
template <typename T>
QCoro::Task<void> keepAlive(std::shared_ptr<ProductsRepository>, QCoro::Task<T> call)
{
    co_await std::move(call);
}

} // namespace

// Builds the app bar and a three-page stack (progress, error, content), then starts the first
// load. The repository is held through a shared pointer so load and keepAlive can keep it alive
// past the page.
ProductDetailPage::ProductDetailPage(SessionProvider &session, QString productId, QWidget *parent)
    : Page(parent)
    , m_session(session)
    , m_productId(std::move(productId))
    , m_repository(std::make_shared<ProductsRepository>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Produto"), this);
    m_edit = m_appBar->addAction(QStringLiteral("edit"), QStringLiteral("Editar"));
    m_price = m_appBar->addAction(QStringLiteral("sell"), QStringLiteral("Alterar preço"));
    m_status = m_appBar->addAction(QStringLiteral("block"), QStringLiteral("Inativar"));
    m_delete = m_appBar->addAction(QStringLiteral("delete"), QStringLiteral("Excluir"));
    // All four actions stay hidden until a product is shown, because only showProduct knows which
    // ones the user's permissions allow.
    for (IconButton *action : {m_edit, m_price, m_status, m_delete})
        action->hide();
    // The coroutine tasks these lambdas start are discarded; each action guards itself with
    // m_shown and, where it needs the page after an await, a QPointer.
    connect(m_edit, &IconButton::clicked, this, [this] { edit(); });
    connect(m_price, &IconButton::clicked, this, [this] { changePrice(); });
    connect(m_status, &IconButton::clicked, this, [this] { toggleStatus(); });
    connect(m_delete, &IconButton::clicked, this, [this] { deleteProduct(); });
    layout->addWidget(m_appBar);

    auto *body = new QWidget(this);
    m_stack = new QStackedLayout(body);
    m_progressPage = new QWidget(body);
    auto *progressLayout = new QVBoxLayout(m_progressPage);
    progressLayout->addWidget(new CircularProgress(m_progressPage), 0, Qt::AlignCenter);
    // The error view's retry starts a fresh load, the same as the refresh key.
    m_errorView = new LoadErrorView(
        QString(), [this] { reload(); }, body);
    m_scroll = new QScrollArea(body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The progress page, added first, is the one on view until load switches to the error view or
    // the scroll area.
    m_stack->addWidget(m_progressPage);
    m_stack->addWidget(m_errorView);
    m_stack->addWidget(m_scroll);
    layout->addWidget(body, 1);

    // The desktop's pull-to-refresh.
    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    // Fires only while focus is inside this page, so pressing the refresh key in another page
    // doesn't reload this one.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &ProductDetailPage::reload);
    reload();
}

ProductDetailPage::~ProductDetailPage() = default;

// Each call bumps m_generation and passes the new value to load, so only the latest load may touch
// the page. E.g. two quick reloads start loads 1 and 2; if load 1 ends after load 2, it finds 1 !=
// 2 and returns without changing anything.
void ProductDetailPage::reload()
{
    load(++m_generation);
}

QCoro::Task<void> ProductDetailPage::load(quint64 generation)
{
    QPointer<ProductDetailPage> self(this);
    m_loading = true;
    m_stack->setCurrentWidget(m_progressPage);
    // The local copy of the shared pointer keeps the repository alive through the awaits even if
    // the page is destroyed meanwhile.
    const std::shared_ptr<ProductsRepository> repository = m_repository;
    // Both calls are made before the first co_await, so the history request is issued without
    // waiting for the product's answer.
    auto productRead = repository->getById(m_productId);
    auto historyRead = repository->priceHistory(m_productId);
    std::optional<Product> product;
    QList<PriceHistoryEntry> history;
    std::exception_ptr failure;
    // A failure in either read lands in failure; if the product read throws, the history result is
    // never taken.
    try {
        product = co_await std::move(productRead);
        history = co_await std::move(historyRead);
    } catch (...) {
        failure = std::current_exception();
    }
    // A destroyed page or a newer load makes this result stale. It returns without touching
    // members, leaving m_loading and the loaded signal to the newer load.
    if (!self || generation != m_generation)
        co_return;
    m_loading = false;
    // A read that succeeds with no product counts as not found. On either failure the previously
    // shown product stays in m_shown; only the view changes.
    if (failure || !product) {
        showFailure(failure ? mapError(failure).message()
                            : QStringLiteral("Produto não encontrado."));
    } else {
        m_shown = std::move(product);
        m_history = std::move(history);
        showProduct();
    }
    // Emitted after either outcome, but never by a stale load.
    emit loaded();
}

// Hides the actions and resets the title so a failed reload doesn't leave the previous product's
// name and buttons on screen.
void ProductDetailPage::showFailure(const QString &message)
{
    m_appBar->setTitle(QStringLiteral("Produto"));
    for (IconButton *action : {m_edit, m_price, m_status, m_delete})
        action->hide();
    m_errorView->setMessage(message);
    m_stack->setCurrentWidget(m_errorView);
}

// Requires m_shown to hold a value; load calls it only right after storing one. The whole content
// is rebuilt from scratch on every load rather than updated in place.
void ProductDetailPage::showProduct()
{
    const Product &product = *m_shown;
    m_appBar->setTitle(product.name);
    m_edit->setVisible(m_session.hasPermission(QStringLiteral("edit_products")));
    m_price->setVisible(m_session.hasPermission(QStringLiteral("change_sale_price")));
    // One permission governs both the status toggle and delete.
    const bool mayDeactivate = m_session.hasPermission(QStringLiteral("deactivate_products"));
    m_status->setVisible(mayDeactivate);
    // The toggle shows the action it will perform: block deactivates an active product, and
    // check_circle activates an inactive one.
    m_status->setIconName(product.isActive() ? QStringLiteral("block")
                                             : QStringLiteral("check_circle"));
    m_status->setToolTip(product.isActive() ? QStringLiteral("Inativar")
                                            : QStringLiteral("Ativar"));
    m_delete->setVisible(mayDeactivate);

    // Created without a parent; the scroll area takes ownership in setWidget below.
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 16, 16, 24);
    auto *content = new QWidget(holder);
    content->setMaximumWidth(contentMaxWidth);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(new ProductImageGallery(product.imagePaths, galleryHeight, content));
    column->addWidget(buildFigures(content));
    column->addWidget(buildDetails(content));
    // Null when the user may register neither entries nor exits, so no empty row is added.
    if (QWidget *stock = buildStockActions(content))
        column->addWidget(stock);
    column->addWidget(buildSuppliers(content));
    // The test is strictly below: with 3 in stock and a minimum of 5 the warning shows "(3 / 5)",
    // while 5 of 5 shows none.
    if (product.currentStock < product.minStock) {
        auto *warning = new Card(Card::Variant::Filled, content);
        warning->setContainerColor(QColor(AppColors::errorContainer));
        auto *row = new QHBoxLayout(warning);
        row->setContentsMargins(16, 12, 16, 12);
        // A text label holds the warning icon's pixmap, drawn at the widget's device pixel ratio
        // so it stays sharp on high-DPI screens.
        auto *icon = makeTextLabel(QString(), TextStyle::BodyMedium,
                                   QColor(AppColors::onErrorContainer), {}, warning);
        icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("warning"),
                                             QColor(AppColors::onErrorContainer), 24,
                                             devicePixelRatioF()));
        row->addWidget(icon);
        row->addWidget(
            makeTextLabel(QStringLiteral("Estoque abaixo do mínimo (%1 / %2).")
                              .arg(formatQty(product.currentStock), formatQty(product.minStock)),
                          TextStyle::BodyMedium, QColor(AppColors::onErrorContainer),
                          LabelFlag::WordWrap, warning),
            1);
        column->addWidget(warning);
    }
    column->addWidget(buildHistory(content));
    column->addStretch(1);
    centre->addWidget(content, 1, Qt::AlignTop);

    // The old content goes with the scroll area's widget.
    m_scroll->setWidget(holder);
    m_stack->setCurrentWidget(m_scroll);
}

// Adds the figure cards to a flow layout and records each card's title in m_figureTitles in the
// same order, so figureTitles() mirrors what is on screen.
QWidget *ProductDetailPage::buildFigures(QWidget *parent)
{
    const Product &product = *m_shown;
    const bool viewCosts = m_session.hasPermission(QStringLiteral("view_costs"));
    const QColor normal(AppColors::onSurface);
    auto *wrap = new QWidget(parent);
    auto *flow = new FlowLayout(wrap, 12);
    // Cleared here, on every build, so a rebuild never keeps titles from the previous product.
    m_figureTitles.clear();
    const auto add = [&](const QString &title, const QString &value, const QColor &colour) {
        flow->addWidget(figureCard(title, value, colour, wrap));
        m_figureTitles.append(title);
    };
    add(QStringLiteral("Estoque atual"), formatQty(product.currentStock),
        product.currentStock < product.minStock ? QColor(AppColors::error) : normal);
    add(QStringLiteral("Estoque mínimo"), formatQty(product.minStock), normal);
    add(QStringLiteral("Preço"), formatMoney(product.salePrice), normal);
    // The purchase price shows whenever present, without view_costs; only the average cost and the
    // margin depend on that permission.
    if (product.purchasePrice)
        add(QStringLiteral("Preço de compra"), formatMoney(*product.purchasePrice), normal);
    if (viewCosts && product.avgCost)
        add(QStringLiteral("Custo médio"), formatMoney(*product.avgCost), normal);
    // The margin amount and percent both come from the product; the percent gets one decimal and a
    // comma, e.g. 12.34 becomes "12,3".
    if (viewCosts && product.margin()) {
        QString value = formatMoney(*product.margin());
        // With a cost basis of 0 there is no percentage to show: the amount stands alone.
        if (const std::optional<double> percent = product.marginPercent()) {
            value += QStringLiteral(" (")
                     + QString::number(*percent, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','))
                     + QStringLiteral("%)");
        }
        add(QStringLiteral("Margem"), value, normal);
    }
    add(QStringLiteral("Status"), statusText(product), normal);
    return wrap;
}

QWidget *ProductDetailPage::buildDetails(QWidget *parent)
{
    const Product &product = *m_shown;
    auto *card = new Card(Card::Variant::Outlined, parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    // Missing and empty texts both show the dash.
    const auto orNone = [](const std::optional<QString> &text) {
        return text && !text->isEmpty() ? *text : none;
    };
    column->addWidget(
        labelledRow(QStringLiteral("Código de barras"), orNone(product.barcode), card));
    column->addWidget(labelledRow(QStringLiteral("Setor"), orNone(product.sectorName), card));
    column->addWidget(labelledRow(QStringLiteral("Descrição"), orNone(product.description), card));
    column->addWidget(
        labelledRow(QStringLiteral("Método de custo"), methodName(product.costMethod), card));
    column->addWidget(
        labelledRow(QStringLiteral("Criado em"), formatDate(product.createdAt), card));
    // Changing the cost method needs manage_products, a different permission from those of the app
    // bar's actions.
    if (m_session.hasPermission(QStringLiteral("manage_products"))) {
        auto *method = new MaterialButton(MaterialButton::Variant::Outlined,
                                          QStringLiteral("Alterar método de custo"), card);
        connect(method, &MaterialButton::clicked, this, [this] { changeCostMethod(); });
        column->addWidget(method, 0, Qt::AlignLeft);
    }
    return card;
}

// The row is built when either permission is present; the trailing stretch keeps the buttons
// packed to the left at their natural width.
QWidget *ProductDetailPage::buildStockActions(QWidget *parent)
{
    const bool entries = m_session.hasPermission(QStringLiteral("register_entries"));
    const bool exits = m_session.hasPermission(QStringLiteral("register_exits"));
    if (!entries && !exits)
        return nullptr;
    auto *row = new QWidget(parent);
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    if (entries) {
        auto *entry
            = new MaterialButton(MaterialButton::Variant::Filled, QStringLiteral("Entrada"), row);
        entry->setIconName(QStringLiteral("add"));
        connect(entry, &MaterialButton::clicked, this, [this] { registerEntry(); });
        buttons->addWidget(entry);
    }
    buttons->addStretch(1);
    return row;
}

QWidget *ProductDetailPage::buildSuppliers(QWidget *parent)
{
    const Product &product = *m_shown;
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(QStringLiteral("Fornecedores"), section));
    // With no suppliers, a muted message takes the place of the card.
    if (product.suppliers.isEmpty()) {
        column->addWidget(makeTextLabel(QStringLiteral("Nenhum fornecedor associado."),
                                        TextStyle::BodyMedium, QColor(AppColors::onSurfaceVariant),
                                        {}, section));
        return section;
    }
    auto *card = new Card(Card::Variant::Outlined, section);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(16, 12, 16, 12);
    rows->setSpacing(10);
    for (const ProductSupplier &supplier : product.suppliers) {
        QString name = supplier.name;
        // The trade name is appended in parentheses only when present and not empty.
        if (supplier.tradeName && !supplier.tradeName->isEmpty())
            name += QStringLiteral(" (") + *supplier.tradeName + QStringLiteral(")");
        QStringList contacts;
        // Phone and email, in that order, are joined by a bullet; when both are missing or empty,
        // the second line shows the dash.
        for (const std::optional<QString> &contact : {supplier.phone, supplier.email}) {
            if (contact && !contact->isEmpty())
                contacts.append(*contact);
        }
        rows->addWidget(
            makeTextLabel(name, TextStyle::BodyLarge, QColor(AppColors::onSurface), {}, card));
        rows->addWidget(
            makeTextLabel(contacts.isEmpty() ? none : contacts.join(QStringLiteral(" • ")),
                          TextStyle::BodySmall, QColor(AppColors::onSurfaceVariant), {}, card));
    }
    column->addWidget(card);
    return section;
}

// Each entry gives two lines: the old and new price, then the date and time, with the reason after
// a bullet when one was given. Only the first line goes into m_historyLines.
QWidget *ProductDetailPage::buildHistory(QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(QStringLiteral("Histórico de preços"), section));
    // Reset on each build so historyLines() matches the list on screen, and is empty when there is
    // no history.
    m_historyLines.clear();
    if (m_history.isEmpty()) {
        column->addWidget(makeTextLabel(QStringLiteral("Nenhuma alteração de preço registrada."),
                                        TextStyle::BodyMedium, QColor(AppColors::onSurfaceVariant),
                                        {}, section));
        return section;
    }
    auto *card = new Card(Card::Variant::Outlined, section);
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(16, 12, 16, 12);
    rows->setSpacing(10);
    // The repository gives the newest first, the order shown.
    for (const PriceHistoryEntry &entry : std::as_const(m_history)) {
        const QString change
            = formatMoney(entry.oldPrice) + QStringLiteral(" → ") + formatMoney(entry.newPrice);
        QString when = formatDateTime(entry.createdAt);
        if (entry.reason && !entry.reason->isEmpty())
            when += QStringLiteral(" • ") + *entry.reason;
        m_historyLines.append(change);
        rows->addWidget(
            makeTextLabel(change, TextStyle::BodyLarge, QColor(AppColors::onSurface), {}, card));
        rows->addWidget(makeTextLabel(when, TextStyle::BodySmall,
                                      QColor(AppColors::onSurfaceVariant), {}, card));
    }
    column->addWidget(card);
    return section;
}

// Runs an action's call: a failure shows in a snack bar, a success reads the product again.
QCoro::Task<void> ProductDetailPage::runAction(QCoro::Task<void> action)
{
    // The QPointer guards both branches: a destroyed page gets neither a snack bar nor a reload.
    QPointer<ProductDetailPage> self(this);
    try {
        co_await std::move(action);
    } catch (...) {
        if (self)
            SnackBar::showMessage(this, mapError(std::current_exception()).message());
        // The error ends here after being shown, so a caller awaiting runAction never sees it and
        // the page keeps its old data.
        co_return;
    }
    if (self)
        reload();
}

QCoro::Task<void> ProductDetailPage::changePrice()
{
    // Reads the new price from PriceDialog, parses it, and sends it with the optional reason
    // through runAction.
    QPointer<ProductDetailPage> self(this);
    // There is nothing to change before a product has loaded.
    if (!m_shown)
        co_return;
    auto *dialog = new PriceDialog(this, m_shown->salePrice);
    const QStringList answer = (co_await dialog->open()).toStringList();
    // A cancel gives an empty list; a destroyed page stops here too.
    if (!self || answer.size() != 2)
        co_return;
    bool ok = false;
    // Accepts a comma or a dot as the decimal separator: " 12,50 " becomes "12.50", that is 12.5.
    // A text with both, like "1.234,56", becomes "1.234.56" and fails to parse.
    const double price
        = answer.at(0).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Zero is accepted as a price. Negatives and unparseable text are rejected locally, with no
    // request sent.
    if (!ok || price < 0) {
        SnackBar::showMessage(this, QStringLiteral("Preço inválido."));
        co_return;
    }
    // Built apart from the awaited call: GCC 12 destroys a conditional's temporary argument of
    // a coroutine twice when it sits inside a co_await expression.
    std::optional<QString> reason;
    if (const QString typed = answer.at(1).trimmed(); !typed.isEmpty())
        reason = typed;
    // keepAlive holds the repository until the update ends, and runAction then reports the failure
    // or reloads. The price the call returns is discarded, since the reload reads the product
    // again.
    QCoro::Task<double> change = m_repository->updatePrice(m_productId, std::move(reason), price);
    co_await runAction(keepAlive(m_repository, std::move(change)));
}

QCoro::Task<void> ProductDetailPage::toggleStatus()
{
    if (!m_shown)
        co_return;
    // Flips to the opposite status with no confirmation; the reload shows the new state and swaps
    // the app bar icon.
    const QString status
        = m_shown->isActive() ? QStringLiteral("inactive") : QStringLiteral("active");
    co_await runAction(keepAlive(m_repository, m_repository->setStatus(m_productId, status)));
}

QCoro::Task<void> ProductDetailPage::deleteProduct()
{
    QPointer<ProductDetailPage> self(this);
    if (!m_shown)
        co_return;
    // Copied before awaiting the dialog, so the text stays fixed whatever happens to m_shown
    // meanwhile.
    const QString name = m_shown->name;
    const bool confirmed = co_await showConfirmDelete(
        this, QStringLiteral("Excluir produto"),
        QStringLiteral("Excluir \"%1\"? Esta ação não pode ser desfeita.").arg(name), name);
    // Anything but an explicit confirmation leaves the product untouched.
    if (!self || !confirmed)
        co_return;
    // The local copy of the shared pointer keeps the repository alive across the await even if the
    // page goes.
    const std::shared_ptr<ProductsRepository> repository = m_repository;
    try {
        // Not routed through runAction: success closes the page instead of reloading a product
        // that no longer exists.
        co_await repository->remove(m_productId);
    } catch (...) {
        if (self)
            SnackBar::showMessage(this, mapError(std::current_exception()).message());
        co_return;
    }
    if (self)
        finish(true);
}

QCoro::Task<void> ProductDetailPage::changeCostMethod()
{
    QPointer<ProductDetailPage> self(this);
    if (!m_shown)
        co_return;
    // Copied before the await so the confirmation text and the method sent stay consistent.
    const QString current = m_shown->costMethod;
    // Toggles between the two methods: "avg" goes to "fifo", and any other value, "fifo" included,
    // goes to "avg".
    const QString next
        = current == QLatin1String("avg") ? QStringLiteral("fifo") : QStringLiteral("avg");
    const bool confirmed = co_await AlertDialog::confirm(
        this, QStringLiteral("Alterar método de custo"),
        QStringLiteral("Alterar de %1 para %2? A partir daí as novas saídas usarão o método "
                       "escolhido.")
            .arg(methodName(current), methodName(next)));
    if (!self || !confirmed)
        co_return;
    co_await runAction(keepAlive(m_repository, m_repository->setCostMethod(m_productId, next)));
}

// The figures stay as they are when the form closes: a refresh shows the new stock.
void ProductDetailPage::registerEntry()
{
    // With no navigator above this page, nothing opens.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new StockEntryFormPage(m_session, m_productId));
}

QCoro::Task<void> ProductDetailPage::edit()
{
    QPointer<ProductDetailPage> self(this);
    Navigator *navigator = Navigator::of(this);
    // Without a navigator there is no form to push, so nothing happens.
    if (!navigator)
        co_return;
    // The form page's result arrives when it closes. ProductFormPage finishes with true after a
    // successful save; any other result skips the reload.
    const QVariant saved = co_await navigator->push(new ProductFormPage(m_session, m_productId));
    if (self && saved.toBool())
        reload();
}
