/*
 * Builds the settings hub: a scrollable, centered two-column grid of HubTileCard widgets, one per
 * tile that hubTiles allows, whose counts come from HubCountsRepository. A card's click runs open,
 * which either shows the PIX editor or pushes the factory's page on the Navigator and, once that
 * push completes, forces a count reload. Each load carries a generation number, so only the newest
 * result reaches the cards. HubTileCard paints itself entirely and emits clicked on a left release
 * inside it or on Return, Enter or Space.
 */
#include "features/settings/settings_hub_page.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "features/customers/customers_page.h"
#include "features/payment_methods/payment_methods_page.h"
#include "features/promotions/promotions_page.h"
#include "features/sectors/sectors_page.h"
#include "features/services/services_page.h"
#include "features/settings/data/hub_counts_repository.h"
#include "features/suppliers/suppliers_page.h"
#include "features/units/units_page.h"
#include "shared/navigation/navigator.h"
#include "shared/widgets/text_label.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int gridMaxWidth = 720;
constexpr int gridSpacing = 12;
// Width over height: a 300-pixel card is qRound(300 / 1.3) = 231 pixels tall.
constexpr qreal cardAspect = 1.3;
constexpr qreal cardRadius = 24;
constexpr int cardPadding = 16;
constexpr int iconSize = 30;
const QColor cardBorder(0xE7, 0xE7, 0xE7);

// The program's page for a card; the registers act on the signed-in user's organization.
QWidget *programPageFor(const HubTile &tile, SessionProvider *session)
{
    // Without a session no register page is built, so open finds no page and does nothing.
    if (!session)
        return nullptr;
    if (tile.id == QLatin1String("sectors"))
        return new SectorsPage(tile.title, *session);
    if (tile.id == QLatin1String("units"))
        return new UnitsPage(tile.title, *session);
    if (tile.id == QLatin1String("suppliers"))
        return new SuppliersPage(*session);
    if (tile.id == QLatin1String("promotions"))
        return new PromotionsPage(*session);
    if (tile.id == QLatin1String("services"))
        return new ServicesPage(*session);
    if (tile.id == QLatin1String("customers"))
        return new CustomersPage(*session);
    if (tile.id == QLatin1String("payments"))
        return new PaymentMethodsPage(*session);
    return nullptr;
}

} // namespace

// The default factory reads m_access.session, which is already set because m_access is declared,
// and so initialized, before m_pages. A null repository is replaced by a default-constructed one.
SettingsHubPage::SettingsHubPage(ShellAccess access, std::shared_ptr<HubCountsRepository> counts,
                                 PageFactory pages, QWidget *parent)
    : Page(parent)
    , m_access(std::move(access))
    , m_counts(counts ? std::move(counts) : std::make_shared<HubCountsRepository>())
    , m_pages(pages ? std::move(pages) : PageFactory([session = m_access.session](const HubTile &tile) {
        return programPageFor(tile, session);
    }))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll);

    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    // The 16-pixel side margins are the 32 pixels that layOutCards subtracts from the page width.
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    column->addWidget(makeTextLabel(QStringLiteral("Gerencie cadastros e acesso da sua equipe"),
                                    TextStyle::BodySmall, QColor(AppColors::onSurfaceVariant)),
                      0, Qt::AlignHCenter);
    m_grid = new QWidget(content);
    m_grid->setMaximumWidth(gridMaxWidth);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(gridSpacing);
    column->addWidget(m_grid, 0, Qt::AlignHCenter);
    column->addStretch(1);
    scroll->setWidget(content);

    const QList<HubTile> tiles = hubTiles(m_access);
    for (int i = 0; i < tiles.size(); ++i) {
        auto *card = new HubTileCard(tiles.at(i), m_grid);
        // Cards fill row by row, two per row: the fifth tile (i = 4) lands in row 2, column 0.
        m_gridLayout->addWidget(card, i / 2, i % 2);
        m_cards.append(card);
        // open's task is started and not awaited; with this as the context object, the connection
        // goes away when the page is destroyed.
        connect(card, &HubTileCard::clicked, this, [this, card] { open(card->tile()); });
    }
    // m_requestedKeys starts empty, so any non-empty key list triggers this first load.
    reloadCountsIfKeysChanged();
}

SettingsHubPage::~SettingsHubPage() = default;

qint64 SettingsHubPage::shownCount(const QString &key) const
{
    for (const HubTileCard *card : m_cards) {
        if (card->tile().countKey == key)
            return card->count();
    }
    // The same -1 a card holds before its count arrives, returned also when no card carries the
    // key.
    return -1;
}

QCoro::Task<void> SettingsHubPage::open(HubTile tile)
{
    QPointer<SettingsHubPage> self(this);
    // An action rather than a page: the PIX key dialog over the hub.
    if (tile.id == QLatin1String("pix")) {
        SessionProvider *session = m_access.session;
        if (session)
            co_await PaymentMethodsPage::openPixKeyEditor(this, *session, nullptr, nullptr);
        // PIX has no count, so no reload follows the dialog.
        co_return;
    }
    QWidget *page = m_pages(tile);
    Navigator *navigator = Navigator::of(this);
    // A page that was made but has no navigator to show it is deleted here, since nothing else
    // holds it.
    if (!page || !navigator) {
        delete page;
        co_return;
    }
    co_await navigator->push(page);
    // The page may have been destroyed while the pushed page was open; nothing of it is touched
    // then.
    if (!self)
        co_return;
    // Whatever the page changed, the counts are read again.
    m_requestedKeys.clear();
    reloadCountsIfKeysChanged();
}

void SettingsHubPage::reloadCountsIfKeysChanged()
{
    QStringList keys;
    for (const HubTileCard *card : m_cards) {
        if (!card->tile().countKey.isEmpty())
            keys.append(card->tile().countKey);
    }
    // Unchanged keys issue no query. Cards with an empty countKey, such as services and pix, add
    // nothing to the list.
    if (keys.isEmpty() || keys == m_requestedKeys)
        return;
    m_requestedKeys = keys;
    // The task runs detached; incrementing first makes this request's number the one later
    // compared against m_generation.
    loadCounts(keys, ++m_generation);
}

QCoro::Task<void> SettingsHubPage::loadCounts(QStringList keys, quint64 generation)
{
    QPointer<SettingsHubPage> self(this);
    // The shared_ptr copy keeps the repository alive across the await even if the page is
    // destroyed meanwhile.
    const std::shared_ptr<HubCountsRepository> repository = m_counts;
    QHash<QString, qint64> counts;
    try {
        counts = co_await repository->loadCounts(keys);
    } catch (...) {
        co_return;
    }
    // A newer request owns the cards now.
    if (!self || generation != m_generation)
        co_return;
    for (HubTileCard *card : m_cards) {
        const QString &key = card->tile().countKey;
        if (!key.isEmpty())
            card->setCount(counts.value(key, -1));
    }
}

void SettingsHubPage::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    layOutCards();
}

// Cards keep their proportions: the grid takes at most 720 pixels, two columns.
void SettingsHubPage::layOutCards()
{
    // At a page width of 500: available is min(720, 468) = 468, card width (468 - 12) / 2 = 228,
    // height 175. From a width of 752 up, the 720 cap holds and cards stay 354 wide.
    const int available = std::min(gridMaxWidth, width() - 32);
    // Below a page width of 284 the 120 floor holds, and the cards then need more width than the
    // page offers.
    const int cardWidth = std::max(120, (available - gridSpacing) / 2);
    for (HubTileCard *card : m_cards)
        card->setFixedSize(cardWidth, card->heightForWidth(cardWidth));
}

HubTileCard::HubTileCard(HubTile tile, QWidget *parent)
    : QWidget(parent)
    , m_tile(std::move(tile))
{
    // Strong focus lets Tab and clicks reach the card, which keyPressEvent and the focus fill rely
    // on.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_tile.title);
    setAttribute(Qt::WA_Hover);
}

void HubTileCard::setCount(qint64 count)
{
    m_count = count;
    update();
}

QSize HubTileCard::sizeHint() const
{
    return {220, heightForWidth(220)};
}

int HubTileCard::heightForWidth(int width) const
{
    return qRound(width / cardAspect);
}

void HubTileCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border on pixel centers, so the antialiased stroke is
    // not cut off at the widget's edges.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, cardRadius, cardRadius);
    QColor fill(AppColors::surfaceContainerLowest);
    // Hover and keyboard focus share one fill, so a focused card looks like a hovered one.
    if (m_hovered || hasFocus())
        fill = QColor(AppColors::surfaceContainerLow);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(cardBorder, 1));
    painter.drawPath(shape);

    const QRectF inner = QRectF(rect()).adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
    MaterialIcon::paint(painter, QRectF(inner.topLeft(), QSizeF(iconSize, iconSize)), m_tile.icon,
                        QColor(AppColors::primary));

    // The bottom row: the subtitle, and the count pill at the right.
    const QFont small = AppTypography::font(TextStyle::BodySmall);
    const QFontMetrics smallMetrics(small);
    // The row is at least 22 pixels tall, and the pill's corner radius is half the row height, so
    // its ends are round.
    const int rowHeight = std::max(smallMetrics.height(), 22);
    QRectF row(inner.left(), inner.bottom() - rowHeight, inner.width(), rowHeight);
    if (m_count >= 0) {
        QFont bold = AppTypography::font(TextStyle::LabelMedium);
        bold.setBold(true);
        const QString number = QString::number(m_count);
        // Eight pixels of padding on each side of the number; the subtitle then stops 8 pixels
        // left of the pill.
        const qreal pillWidth = QFontMetrics(bold).horizontalAdvance(number) + 16;
        const QRectF pill(row.right() - pillWidth, row.top(), pillWidth, rowHeight);
        QColor tint(AppColors::primary);
        tint.setAlphaF(0.12);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(pill, rowHeight / 2.0, rowHeight / 2.0);
        painter.setFont(bold);
        painter.setPen(QColor(AppColors::primary));
        painter.drawText(pill, Qt::AlignCenter, number);
        row.setRight(pill.left() - 8);
    }
    painter.setFont(small);
    painter.setPen(QColor(AppColors::onSurfaceVariant));
    // The subtitle is cut with an ellipsis to the width left beside the pill, or to the whole row
    // when no count is shown.
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter,
                     smallMetrics.elidedText(m_tile.subtitle, Qt::ElideRight, int(row.width())));

    // The title sits above that row, on at most two lines.
    const QFont titleFont = AppTypography::font(TextStyle::TitleMedium);
    const QFontMetrics titleMetrics(titleFont);
    const qreal titleHeight = titleMetrics.lineSpacing() * 2;
    // The title area ends 4 pixels above the bottom row, and bottom alignment keeps a one-line
    // title next to that row.
    const QRectF titleArea(inner.left(), row.top() - 4 - titleHeight, inner.width(), titleHeight);
    painter.setFont(titleFont);
    painter.setPen(QColor(AppColors::onSurface));
    painter.drawText(titleArea, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, m_tile.title);
}

void HubTileCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing outside the card cancels the click, as with a button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void HubTileCard::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    // Other keys go to the base class, so focus navigation keeps working.
    QWidget::keyPressEvent(event);
}

void HubTileCard::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void HubTileCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}
