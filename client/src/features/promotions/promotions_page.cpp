/*
 * Shows the organization's promotions in a stacked widget whose pages are added in State's order:
 * spinner, error view, empty label, scrolled rows. load fetches through PageLoad and rebuilds the
 * rows. Edits, switch toggles and deletes go through PageWrite, which is given a callback that
 * reloads with the last search text. Rows keep only their promotion's id, and taps and menu
 * choices look the current Promotion up in m_promotions, so they act on the latest loaded data or
 * do nothing. The session's permission is read at each rebuild and decides whether rows take taps,
 * enable their switch and offer the menu.
 */
#include "features/promotions/promotions_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "features/promotions/data/promotions_repository.h"
#include "features/promotions/promotion_dialog.h"
#include "features/promotions/promotion_texts.h"
#include "shared/models/promotion.h"
#include "shared/providers/session_provider.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/confirm_delete_dialog.h"
#include "shared/widgets/floating_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/load_error_view.h"
#include "shared/widgets/material_button.h"
#include "shared/widgets/material_switch.h"
#include "shared/widgets/menu_item.h"
#include "shared/widgets/page_cycle.h"
#include "shared/widgets/popup_menu.h"
#include "shared/widgets/sliding_search_bar.h"
#include "shared/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>

namespace {

// The one permission checked by canEdit; it gates the new button, row taps, the active switches
// and the options menu.
const QString editPermission = QStringLiteral("change_sale_price");
// The scheme has no green role; a promotion that runs now is told apart by this one.
constexpr QRgb runningTagColor = 0xff2e7d32;

// A row of the list: tapping it (when editable) runs `onTap`; a divider under it.
class PromotionRow : public QWidget
{
public:
    // An empty onTap leaves the row inert: no hand cursor, and presses go on to QWidget's default
    // handling.
    explicit PromotionRow(std::function<void()> onTap)
        : m_onTap(std::move(onTap))
    {
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    // Taking the press is what brings the release here.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (m_onTap && event->button() == Qt::LeftButton)
            event->accept();
        else
            QWidget::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The tap fires only if the release is still inside the row, so pressing and dragging off
        // cancels it.
        if (m_onTap && event->button() == Qt::LeftButton
            && rect().contains(event->position().toPoint()))
            m_onTap();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // A one-pixel divider along the bottom edge, starting 16 px in to match the row's left
        // margin.
        painter.fillRect(QRect(16, height() - 1, width() - 16, 1),
                         QColor(AppColors::outlineVariant));
    }

private:
    std::function<void()> m_onTap;
};

// A secondary row line; the object name tells the discount, scope and period lines apart.
QLabel *line(const QString &text, const QString &name)
{
    QLabel *label = makeTextLabel(text, TextStyle::BodyMedium, AppColors::onSurfaceVariant,
                                  LabelFlag::WordWrap);
    label->setObjectName(name);
    return label;
}

} // namespace

// The stack's pages must be added in the order Loading, Failed, Empty, Rows, because setState uses
// the enum's value as the page index.
PromotionsPage::PromotionsPage(SessionProvider &sessions, QWidget *parent)
    : Page(parent)
    , m_sessions(sessions)
    , m_repository(std::make_shared<PromotionsRepository>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new AppBar(QStringLiteral("Promoções"), this);
    m_search = new SlidingSearchBar(QStringLiteral("Buscar promoção..."));
    m_appBar->addActionWidget(m_search);
    layout->addWidget(m_appBar);

    m_stack = new QStackedWidget;
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *progress = new CircularProgress;
    progress->setDiameter(40);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(progress, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    m_stack->addWidget(loading);

    // Retry from the error view reloads with the search text of the most recent load.
    m_errorView = new LoadErrorView(QString(), [this] { load(m_searchText); });
    m_stack->addWidget(m_errorView);
    m_loads = new PageLoad(this, m_errorView);
    m_writes = new PageWrite(this, [this] { return load(m_searchText); });

    m_emptyLabel
        = makeTextLabel(QStringLiteral("Nenhuma promoção registrada."), TextStyle::BodyLarge,
                        AppColors::onSurfaceVariant, LabelFlag::WordWrap | LabelFlag::Centred);
    m_stack->addWidget(m_emptyLabel);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    m_list = new QVBoxLayout(content);
    // Room under the last row, so the floating button never hides its switch.
    m_list->setContentsMargins(0, 0, 0, 88);
    m_list->setSpacing(0);
    // The trailing stretch keeps rows packed at the top; showRows inserts each row at count() - 1,
    // just before it.
    m_list->addStretch(1);
    scroll->setWidget(content);
    // After setWidget, which turns the content's background on.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    m_stack->addWidget(scroll);
    layout->addWidget(m_stack, 1);

    m_newButton = new MaterialButton(MaterialButton::Variant::Filled,
                                     QStringLiteral("Nova promoção"), this);
    m_newButton->setIconName(QStringLiteral("add"));
    m_newButton->setVisible(canEdit());
    connect(m_newButton, &MaterialButton::clicked, this, [this] { edit(std::nullopt); });

    connect(m_search, &SlidingSearchBar::textChanged, this,
            [this](const QString &text) { load(text); });
    // The permission can change while the page is open: the button follows it, and rows on show
    // are rebuilt so their taps, switches and menus match. In the other states there are no rows
    // to rebuild.
    connect(&m_sessions, &SessionProvider::changed, this, [this] {
        m_newButton->setVisible(canEdit());
        if (m_state == State::Rows)
            showRows();
    });
}

PromotionsPage::~PromotionsPage() = default;

bool PromotionsPage::canEdit() const
{
    return m_sessions.hasPermission(editPermission);
}

QWidget *PromotionsPage::rowOf(const QString &promotionId) const
{
    for (QWidget *row : m_rows) {
        if (row->property("promotionId").toString() == promotionId)
            return row;
    }
    return nullptr;
}

const Promotion *PromotionsPage::promotionOf(const QString &id) const
{
    for (const Promotion &promotion : m_promotions) {
        if (promotion.id == id)
            return &promotion;
    }
    return nullptr;
}

void PromotionsPage::setState(State state)
{
    m_state = state;
    m_stack->setCurrentIndex(static_cast<int>(state));
}

void PromotionsPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placeNewButton();
}

void PromotionsPage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // The floating button is placed again on each show and resize, since its spot depends on the
    // page's size.
    placeNewButton();
    // Only the first showing loads; a search typed before it has already set m_loadStarted.
    if (!m_loadStarted)
        load(m_searchText);
}

void PromotionsPage::placeNewButton()
{
    placeFloatingButton(m_newButton);
}

QCoro::Task<void> PromotionsPage::load(QString search)
{
    // The QPointer tells whether the page survived the await, and the local shared_ptr keeps the
    // repository alive across it.
    QPointer<PromotionsPage> self(this);
    const std::shared_ptr<PromotionsRepository> repository = m_repository;
    m_loadStarted = true;
    // Stored before the await, so retries and post-write reloads repeat this search.
    m_searchText = search;
    setState(State::Loading);

    QList<Promotion> promotions;
    const PageLoad::Outcome outcome
        = co_await m_loads->run(repository->listV2(search), repository, promotions);
    // A destroyed page or a Stale outcome returns at once: no state change and no loaded signal.
    if (!self || outcome == PageLoad::Outcome::Stale)
        co_return;
    if (outcome == PageLoad::Outcome::Failed) {
        // Clearing the list makes promotionOf find nothing, so taps on rows left over from before
        // do nothing.
        m_promotions.clear();
        setState(State::Failed);
    } else {
        m_promotions = promotions;
        showRows();
    }
    emit loaded();
}

void PromotionsPage::showRows()
{
    // deleteLater defers deletion to the event loop, so a row whose own switch or mouse handler
    // led here is not destroyed during that call.
    for (QWidget *row : std::as_const(m_rows)) {
        m_list->removeWidget(row);
        row->deleteLater();
    }
    m_rows.clear();
    if (m_promotions.isEmpty()) {
        setState(State::Empty);
        return;
    }
    // One `now` for every row, so all their period and running texts judge the same instant.
    const QDateTime now = QDateTime::currentDateTime();
    const bool editable = canEdit();
    for (const Promotion &promotion : std::as_const(m_promotions)) {
        QWidget *row = buildRow(promotion, now, editable);
        m_list->insertWidget(m_list->count() - 1, row);
        m_rows.append(row);
    }
    setState(State::Rows);
}

QWidget *PromotionsPage::buildRow(const Promotion &promotion, const QDateTime &now, bool editable)
{
    const QString id = promotion.id;
    std::function<void()> onTap;
    if (editable) {
        // Captures the id, not the Promotion, and looks it up at tap time; if a reload dropped the
        // promotion, the tap does nothing.
        onTap = [this, id] {
            if (const Promotion *current = promotionOf(id))
                edit(*current);
        };
    }
    auto *row = new PromotionRow(onTap);
    row->setProperty("promotionId", id);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 8, 12);
    layout->setSpacing(16);

    const bool running = promotionIsRunning(promotion, now);
    auto *tag = new QLabel;
    tag->setObjectName(QStringLiteral("tag"));
    tag->setProperty("running", running);
    // Drawn at the page's device pixel ratio so the icon stays sharp on high-density screens.
    tag->setPixmap(MaterialIcon::pixmap(QStringLiteral("local_offer"),
                                        QColor(running ? runningTagColor : AppColors::outline), 24,
                                        devicePixelRatioF()));
    tag->setAlignment(Qt::AlignTop);
    layout->addWidget(tag);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = makeTextLabel(promotion.name, TextStyle::TitleMedium, AppColors::onSurface,
                                  LabelFlag::WordWrap);
    title->setObjectName(QStringLiteral("title"));
    texts->addWidget(title);
    texts->addWidget(line(promotionDiscountText(promotion), QStringLiteral("discount")));
    texts->addWidget(line(promotionScopeText(promotion), QStringLiteral("scope")));
    texts->addWidget(line(promotionPeriodText(promotion, now), QStringLiteral("period")));
    layout->addLayout(texts, 1);

    auto *active = new MaterialSwitch;
    active->setChecked(promotion.isActive);
    active->setEnabled(editable);
    // The click asks for the opposite of the loaded state, not of the switch's current position.
    // Example: a promotion loaded as active sends setActive(id, false); the reload after the write
    // then sets every switch from the backend.
    const bool wasActive = promotion.isActive;
    connect(active, &MaterialSwitch::clicked, this,
            [this, id, wasActive] { setActive(id, !wasActive); });
    layout->addWidget(active, 0, Qt::AlignVCenter);

    if (editable) {
        auto *more = new IconButton(QStringLiteral("more_vert"));
        more->setToolTip(QStringLiteral("Opções"));
        connect(more, &IconButton::clicked, this, [this, id, more] { openMenu(id, more); });
        layout->addWidget(more, 0, Qt::AlignVCenter);
    }
    return row;
}

QCoro::Task<void> PromotionsPage::openMenu(QString promotionId, QWidget *anchor)
{
    QPointer<PromotionsPage> self(this);
    auto *menu = new PopupMenu(this);
    menu->addItem(QStringLiteral("Editar"), QStringLiteral("edit"));
    menu->addItem(QStringLiteral("Excluir"), QStringLiteral("delete"));
    // The menu's anchor is the button's rectangle in window coordinates.
    menu->setAnchor(QRect(anchor->mapTo(window(), QPoint(0, 0)), anchor->size()));
    const QVariant choice = co_await menu->popup();
    // An invalid choice means the menu was dismissed.
    if (!self || !choice.isValid())
        co_return;
    // Looked up again because the list may have reloaded while the menu was open.
    const Promotion *promotion = promotionOf(promotionId);
    if (!promotion)
        co_return;
    // The choice is read as an index: 0 is the first item added, "Editar", and any other valid
    // choice deletes.
    if (choice.toInt() == 0)
        co_await edit(*promotion);
    else
        co_await confirmAndDelete(*promotion);
}

QCoro::Task<void> PromotionsPage::edit(std::optional<Promotion> promotion)
{
    QPointer<PromotionsPage> self(this);
    const std::shared_ptr<PromotionsRepository> repository = m_repository;
    std::exception_ptr failure;
    try {
        QStringList selected;
        // Only an existing promotion has linked products to preselect; a new one starts with none.
        if (promotion)
            selected = co_await repository->promotionProductIds(promotion->id);
        if (!self)
            co_return;
        const QList<Product> products = co_await repository->activeProducts();
        if (!self)
            co_return;
        const std::optional<PromotionFormData> form
            = co_await PromotionDialog::ask(this, promotion, selected, products);
        // Closing the dialog without saving returns before finish, so no write result is handled
        // and no reload follows.
        if (!self || !form)
            co_return;
        if (promotion)
            co_await repository->updateV2(promotion->id, *form);
        else
            co_await repository->createV2(*form);
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the failure is stored here and awaited
        // below. Any throw from the fetches, the dialog or the save lands here.
        failure = std::current_exception();
    }
    if (self)
        co_await m_writes->finish(failure);
}

QCoro::Task<void> PromotionsPage::setActive(QString promotionId, bool active)
{
    // The repository's shared pointer goes along with the request, keeping it alive while the
    // write runs.
    const std::shared_ptr<PromotionsRepository> repository = m_repository;
    // Also after a failure: the switch goes back to what the backend holds.
    co_await m_writes->run(repository->setActive(active, promotionId), repository,
                           PageWrite::When::Always);
}

// The promotion is taken by value, so its id and name outlive the confirm dialog even if a reload
// replaces m_promotions meanwhile.
QCoro::Task<void> PromotionsPage::confirmAndDelete(Promotion promotion)
{
    QPointer<PromotionsPage> self(this);
    const std::shared_ptr<PromotionsRepository> repository = m_repository;
    const bool confirmed = co_await showConfirmDelete(
        this, QStringLiteral("Excluir \"%1\"?").arg(promotion.name),
        QStringLiteral("A promoção será removida e os produtos voltarão ao preço normal. "
                       "Esta ação não pode ser desfeita."),
        promotion.name);
    if (!self || !confirmed)
        co_return;
    // Removal goes through the same PageWrite as the other writes, with its default When.
    co_await m_writes->run(repository->remove(promotion.id), repository);
}
