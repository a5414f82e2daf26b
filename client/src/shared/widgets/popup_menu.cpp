/*
 * Lays out menu rows in a scroll area inside the overlay's panel, places the panel beside an
 * anchor, and moves focus between rows through an event filter installed on each row. The order of
 * m_rows gives each row its index, and a row's click finishes the overlay with that index. Each
 * addItem recomputes the panel geometry. popup opens the overlay and then focuses the current row,
 * clamped into the list.
 */
#include "shared/widgets/popup_menu.h"

#include "app/theme/app_colors.h"
#include "shared/widgets/material_paint.h"
#include "shared/widgets/menu_item.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int verticalPadding = 8;
constexpr int menuRadius = 4;
constexpr int anchorGap = 2;
constexpr int windowMargin = 8;
// Used with an assumed row height of 48 to decide when there is room enough below the anchor.
constexpr int preferredRows = 3;

} // namespace

PopupMenu::PopupMenu(QWidget *context)
    : ModalOverlay(context)
    , m_scroll(new QScrollArea(panel()))
{
    // No scrim, so the page behind stays undimmed.
    setScrimVisible(false);
    auto *layout = new QVBoxLayout(panel());
    layout->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    layout->setSpacing(0);

    auto *list = new QWidget;
    m_items = new QVBoxLayout(list);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(0);
    m_scroll->setWidget(list);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel paints the menu's surface; the scroll area must not paint over it.
    m_scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
}

MenuItem *PopupMenu::addItem(const QString &text, const QString &iconName)
{
    auto *row = new MenuItem(text, iconName, m_scroll->widget());
    // The index is taken before the append, so it equals the row's position; the click lambda
    // keeps it by value.
    const int index = count();
    m_rows.append(row);
    m_items->addWidget(row);
    row->installEventFilter(this);
    // Rows added after setCurrentIndex still get the right checked state.
    row->setChecked(index == m_current);
    connect(row, &MenuItem::clicked, this, [this, index] { done(index); });
    updatePanelGeometry();
    return row;
}

int PopupMenu::count() const
{
    return static_cast<int>(m_rows.size());
}

MenuItem *PopupMenu::item(int index) const
{
    // QList::value returns null for an index out of range, which focusItem relies on.
    return m_rows.value(index);
}

void PopupMenu::setCurrentIndex(int index)
{
    // Not bounded: −1 or an out-of-range index leaves every row unchecked.
    m_current = index;
    for (int i = 0; i < count(); ++i)
        m_rows.at(i)->setChecked(i == index);
}

int PopupMenu::currentIndex() const
{
    return m_current;
}

void PopupMenu::setAnchor(const QRect &anchor)
{
    m_anchor = anchor;
    updatePanelGeometry();
}

AsyncResult PopupMenu::popup()
{
    AsyncResult result = open();
    // qBound maps a current index of −1 to the first row; an empty menu focuses nothing.
    if (count() > 0)
        focusItem(qBound(0, m_current, count() - 1), Qt::PopupFocusReason);
    return result;
}

void PopupMenu::focusItem(int index, Qt::FocusReason reason)
{
    MenuItem *row = item(index);
    if (!row)
        return;
    row->setFocus(reason);
    // Scrolls the row into view when the list is taller than the panel.
    m_scroll->ensureWidgetVisible(row, 0, 0);
}

int PopupMenu::focusedIndex() const
{
    // −1 when the focused widget is not one of the rows.
    return static_cast<int>(m_rows.indexOf(qobject_cast<MenuItem *>(QApplication::focusWidget())));
}

QRect PopupMenu::panelGeometry(const QRect &area) const
{
    int contentHeight = 0;
    int contentWidth = 0;
    for (const MenuItem *row : m_rows) {
        contentHeight += row->sizeHint().height();
        contentWidth = qMax(contentWidth, row->sizeHint().width());
    }
    const int wanted = contentHeight + 2 * verticalPadding;
    // Without a valid anchor, the menu hangs from a zero-size point at the area's centre.
    const QRect anchor = m_anchor.isValid() ? m_anchor : QRect(area.center(), QSize(0, 0));
    // Width is at least the anchor and the widest row, and at most the area less its margins. x is
    // then clamped so the panel stays inside those margins.
    const int width = qMin(qMax(anchor.width(), contentWidth), area.width() - 2 * windowMargin);
    const int x = qBound(area.left() + windowMargin, anchor.left(),
                         area.right() - windowMargin - width + 1);

    const int below = area.bottom() - windowMargin - (anchor.bottom() + anchorGap);
    const int above = anchor.top() - anchorGap - (area.top() + windowMargin);
    // Under the anchor unless a few rows do not fit there and there is more room above.
    const int enough = qMin(wanted, preferredRows * 48 + 2 * verticalPadding);
    // Five rows need 5 × 48 + 16 = 256 pixels, and enough is then min(256, 160) = 160. With 120
    // below and 300 above, the menu opens upward at 256 pixels high. With 200 below, it opens
    // downward at 200 pixels high and scrolls.
    const bool downwards = below >= enough || below >= above;
    const int height = qMin(wanted, qMax(0, downwards ? below : above));
    // QRect::bottom is inclusive, so +1 is the first row under the anchor.
    const int y = downwards ? anchor.bottom() + 1 + anchorGap : anchor.top() - anchorGap - height;
    return QRect(x, y, width, height);
}

void PopupMenu::paintPanel(QPainter &painter, const QRectF &panelRect) const
{
    MaterialPaint::drawShadow(painter, panelRect, menuRadius, MaterialPaint::Elevation::Level2);
    MaterialPaint::fillRoundedRect(painter, panelRect, menuRadius,
                                   QColor(AppColors::surfaceContainer));
}

bool PopupMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_rows.contains(qobject_cast<MenuItem *>(watched))) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int focused = focusedIndex();
        switch (key->key()) {
        case Qt::Key_Down:
            // Down from the last row wraps to the first, and from no focus (−1) it goes to the
            // first. Up from the first row or from no focus goes to the last.
            focusItem(focused + 1 < count() ? focused + 1 : 0, Qt::TabFocusReason);
            return true;
        case Qt::Key_Up:
            focusItem(focused > 0 ? focused - 1 : count() - 1, Qt::BacktabFocusReason);
            return true;
        case Qt::Key_Home:
            focusItem(0, Qt::TabFocusReason);
            return true;
        case Qt::Key_End:
            focusItem(count() - 1, Qt::BacktabFocusReason);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter with no focused row is consumed without finishing the menu.
            if (focused >= 0)
                done(focused);
            return true;
        default:
            break;
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}
