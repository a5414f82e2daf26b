/*
 * Tab strip that keeps its tabs in a list and splits the width evenly among them. A left press
 * records the tab under the cursor, and the release selects it only if the cursor is still over
 * that tab. Left and Right keys also go through setCurrentIndex, the only method that emits
 * currentChanged. Hover and press indices feed the state layers that paintEvent draws per cell.
 * After the cells, paintEvent draws a one-pixel divider and the indicator under the selected tab.
 */
#include "shared/widgets/tab_bar.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/material_paint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// With icons the tabs are 64 px high, as Material's primary tabs with icon and label.
constexpr int barHeight = 64;
constexpr int iconSize = 24;
constexpr int iconGap = 2;
constexpr int indicatorHeight = 3;
// Side padding per tab, used both in the width hint and to elide labels.
constexpr int padding = 16;

} // namespace

TabBar::TabBar(QWidget *parent)
    : QWidget(parent)
{
    setFont(AppTypography::font(TextStyle::TitleSmall));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int TabBar::addTab(const QString &text, const QString &iconName)
{
    m_tabs.append({text, iconName});
    // The first tab added becomes current without emitting currentChanged.
    if (m_current < 0)
        m_current = 0;
    updateGeometry();
    update();
    return count() - 1;
}

int TabBar::count() const
{
    return static_cast<int>(m_tabs.size());
}

QString TabBar::tabText(int index) const
{
    return m_tabs.value(index).text;
}

int TabBar::currentIndex() const
{
    return m_current;
}

void TabBar::setCurrentIndex(int index)
{
    // Out-of-range and unchanged indices return early, so no signal is sent for them.
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    update();
    emit currentChanged(index);
}

QSize TabBar::sizeHint() const
{
    int widest = 0;
    for (const Tab &tab : m_tabs)
        widest = qMax(widest, fontMetrics().horizontalAdvance(tab.text));
    // Every tab is sized to the widest label. Example: three tabs with a widest label of 60 give 3
    // × (60 + 32) = 276. With no tabs the width is 32, not 0.
    return {qMax(1, count()) * (widest + 2 * padding), barHeight};
}

QSize TabBar::minimumSizeHint() const
{
    return {count() * 72, barHeight};
}

QRectF TabBar::tabRect(int index) const
{
    // Fractional widths let the cells tile the bar exactly, with no rounding gap at the right.
    const qreal w = static_cast<qreal>(width()) / qMax(1, count());
    return QRectF(index * w, 0, w, height());
}

int TabBar::tabAt(const QPoint &pos) const
{
    if (!rect().contains(pos) || count() == 0)
        return -1;
    // Integer index from x × count / width. Example: a width of 300 with 3 tabs maps x = 150 to
    // 450 / 300 = 1. The clamp keeps the last pixel column on the last tab.
    return qBound(0, static_cast<int>(pos.x() * count() / qMax(1, width())), count() - 1);
}

void TabBar::paintEvent(QPaintEvent *)
{
    using namespace AppColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.fillRect(rect(), QColor(surface));
    const bool keyboardFocus = MaterialPaint::hasVisibleFocus(this);
    const int textHeight = painter.fontMetrics().height();
    // Centres the icon-plus-gap-plus-text block. Example: height 64 and a text height of 20 give
    // (64 − 24 − 2 − 20) / 2 = 9.
    const qreal contentTop = (height() - iconSize - iconGap - textHeight) / 2.0;

    for (int i = 0; i < count(); ++i) {
        const Tab &tab = m_tabs.at(i);
        const bool selected = i == m_current;
        const QRectF cell = tabRect(i);
        const QColor content = !isEnabled() ? MaterialPaint::disabledContent()
                               : selected   ? QColor(primary)
                                            : QColor(onSurfaceVariant);
        // The focus state, and so the focus ring, applies only to the selected tab, and only when
        // focus is visible.
        const MaterialPaint::Interaction state{i == m_hovered, i == m_pressed,
                                               keyboardFocus && selected};
        const qreal layer = isEnabled() ? MaterialPaint::stateLayerOpacity(state) : 0.0;
        if (layer > 0)
            painter.fillRect(cell, MaterialPaint::withAlpha(content, layer));

        if (!tab.iconName.isEmpty()) {
            MaterialIcon::paint(
                painter, QRectF(cell.center().x() - iconSize / 2.0, contentTop, iconSize, iconSize),
                tab.iconName, content);
        }
        painter.setPen(content);
        // Tabs without an icon centre their label vertically instead of placing it under the icon
        // slot.
        const qreal textTop = tab.iconName.isEmpty() ? (height() - textHeight) / 2.0
                                                     : contentTop + iconSize + iconGap;
        painter.drawText(QRectF(cell.left(), textTop, cell.width(), textHeight), Qt::AlignCenter,
                         MaterialPaint::elided(painter, tab.text, int(cell.width()) - 2 * padding));

        if (keyboardFocus && selected && isEnabled())
            MaterialPaint::drawFocusRing(painter, cell, 0.0);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(surfaceVariant));
    // The indicator sits over the divider, as wide as the selected tab's content.
    if (m_current >= 0) {
        const QRectF cell = tabRect(m_current);
        // The indicator is as wide as the label, at least the icon size and at most the cell.
        // Example: a 30 px label still gets a 24 px-or-wider bar.
        const qreal indicatorWidth = qMin<qreal>(
            qMax(painter.fontMetrics().horizontalAdvance(m_tabs.at(m_current).text), iconSize),
            cell.width());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(MaterialPaint::topRoundedRect(
                             QRectF(cell.center().x() - indicatorWidth / 2.0,
                                    height() - indicatorHeight, indicatorWidth, indicatorHeight),
                             indicatorHeight),
                         isEnabled() ? QColor(primary) : MaterialPaint::disabledContent());
    }
}

void TabBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The press is stored, not acted on; a right or middle click goes to the base class instead.
    m_pressed = tabAt(event->position().toPoint());
    update();
}

void TabBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    // Dragging to another tab before release cancels the click, and a release over no tab (−1)
    // also does nothing.
    if (pressed >= 0 && tabAt(event->position().toPoint()) == pressed)
        setCurrentIndex(pressed);
}

void TabBar::mouseMoveEvent(QMouseEvent *event)
{
    const int index = tabAt(event->position().toPoint());
    // Repaints only when the hovered tab changes, not on every move.
    if (index != m_hovered) {
        m_hovered = index;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TabBar::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void TabBar::keyPressEvent(QKeyEvent *event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0 || count() == 0)
        return QWidget::keyPressEvent(event);
    // Clamped rather than wrapped: at either end the index is unchanged and setCurrentIndex does
    // nothing.
    setCurrentIndex(qBound(0, m_current + step, count() - 1));
}
