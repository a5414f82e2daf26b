/*
 * Paints one destination from its own geometry, with no child widgets: a pill indicator centred
 * horizontally, the icon centred in it, the label below and an optional badge. Placement sets the
 * pill's width (56 for rail, 64 for bar), its top (0 or 12 px) and the size hint. The check state,
 * set through NavigationView's exclusive group, selects the filled pill and bold label; the hover,
 * press and focus state sets the opacity of the state layer laid over the pill.
 */
#include "shared/widgets/navigation_item.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/material_paint.h"

#include <QPainter>

namespace {

constexpr int indicatorHeight = 32;
constexpr int railIndicatorWidth = 56;
constexpr int barIndicatorWidth = 64;
constexpr int barTopPadding = 12;
constexpr int glyphSize = 24;
constexpr int labelGap = 4;
constexpr int labelHeight = 16;

} // namespace

NavigationItem::NavigationItem(const QString &iconName, const QString &label, Placement placement,
                               QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_placement(placement)
{
    setText(label);
    setToolTip(label);
    setCheckable(true);
    setFont(AppTypography::font(TextStyle::LabelMedium));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Tab focus only, so a click selects the item without moving keyboard focus onto it.
    setFocusPolicy(Qt::TabFocus);
}

QString NavigationItem::iconName() const
{
    return m_iconName;
}

void NavigationItem::setIconName(const QString &name)
{
    m_iconName = name;
    update();
}

QString NavigationItem::badgeText() const
{
    return m_badgeText;
}

void NavigationItem::setBadgeText(const QString &text)
{
    m_badgeText = text;
    update();
}

QSize NavigationItem::sizeHint() const
{
    // A rail item is 80 by 52: the 32 px pill, a 4 px gap and the 16 px label.
    if (m_placement == Placement::Rail)
        return {80, indicatorHeight + labelGap + labelHeight};
    // A bar item is at least 80 wide, widened to the label plus 8 px each side; a label 100 px
    // wide gives 116.
    return {qMax(80, fontMetrics().horizontalAdvance(text()) + 16), 80};
}

QRectF NavigationItem::indicatorRect() const
{
    const int width = m_placement == Placement::Rail ? railIndicatorWidth : barIndicatorWidth;
    const int top = m_placement == Placement::Rail ? 0 : barTopPadding;
    // Centred in the item's width; a 116 px bar item gets its 64 px pill from x 26 to 90.
    return QRectF((this->width() - width) / 2.0, top, width, indicatorHeight);
}

void NavigationItem::paintEvent(QPaintEvent *)
{
    using namespace AppColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const bool selected = isChecked();
    const QRectF indicator = indicatorRect();
    const QColor iconColor = !isEnabled() ? MaterialPaint::disabledContent()
                             : selected   ? QColor(onSecondaryContainer)
                                          : QColor(onSurfaceVariant);
    // A disabled item gets no state layer at all.
    const qreal layer = isEnabled() ? MaterialPaint::stateLayerOpacity(MaterialPaint::interaction(
                                        this, isDown(), MaterialPaint::hasVisibleFocus(this)))
                                    : 0.0;
    // An unselected item's pill is transparent, so on hover or press only the state layer shows.
    const QColor container = selected ? QColor(secondaryContainer) : QColor(Qt::transparent);
    MaterialPaint::fillRoundedRect(painter, indicator, indicatorHeight / 2.0,
                                   MaterialPaint::overlay(container, iconColor, layer));

    const QRectF glyph(indicator.center().x() - glyphSize / 2.0,
                       indicator.center().y() - glyphSize / 2.0, glyphSize, glyphSize);
    MaterialIcon::paint(painter, glyph, m_iconName, iconColor);

    QFont labelFont = font();
    if (selected)
        labelFont.setWeight(QFont::Bold);
    painter.setFont(labelFont);
    painter.setPen(!isEnabled() ? MaterialPaint::disabledContent()
                   : selected   ? QColor(onSurface)
                                : QColor(onSurfaceVariant));
    // The label sits 4 px under the pill; for a bar item the pill ends at 44, so the label spans
    // 48 to 64.
    const QRect labelRect(0, qRound(indicator.bottom()) + labelGap, width(), labelHeight);
    // A label wider than the item less 4 px is cut with an ellipsis.
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignVCenter,
                     MaterialPaint::elided(painter, text(), width() - 4));

    if (!m_badgeText.isEmpty()) {
        const QFont badgeFont = AppTypography::font(TextStyle::LabelSmall);
        // For a badge h px high the top is the glyph top minus h plus 8, so its lower 8 px overlap
        // the icon, and it starts 6 px left of the icon's right edge.
        const QSize size = MaterialPaint::badgeSize(m_badgeText, badgeFont);
        // The badge's lower-left corner sits just inside the icon's top-right corner.
        const QRectF badge(glyph.right() - 6, glyph.top() - size.height() + 8, size.width(),
                           size.height());
        MaterialPaint::drawBadge(painter, badge, m_badgeText, badgeFont);
    }
}
