/*
 * Paints its own row of a menu on QAbstractButton, 48 px high: an optional icon glyph, then the
 * elided text. The checked state marks the chosen row with the secondary container colours. The
 * hover, press and focus layer is composited into the fill with overlay. The layer is not drawn as
 * a separate shape, and it is skipped when the row is disabled. sizeHint adds padding, text and
 * glyph widths, with a floor of 112 px.
 */
#include "shared/widgets/menu_item.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/material_paint.h"

#include <QPainter>

namespace {

constexpr int itemHeight = 48;
constexpr int sidePadding = 12;
constexpr int glyphSize = 24;
constexpr int glyphGap = 12;

} // namespace

MenuItem::MenuItem(const QString &text, const QString &iconName, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
{
    setText(text);
    // The checked state is what paints the row as selected.
    setCheckable(true);
    // The same type as the field that shows the chosen row.
    setFont(AppTypography::font(TextStyle::BodyLarge));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString MenuItem::iconName() const
{
    return m_iconName;
}

QSize MenuItem::sizeHint() const
{
    // A 100 px text with an icon gives 24 + 100 + 36 = 160 px.
    int width = 2 * sidePadding + fontMetrics().horizontalAdvance(text());
    if (!m_iconName.isEmpty())
        width += glyphSize + glyphGap;
    return {qMax(112, width), itemHeight};
}

QSize MenuItem::minimumSizeHint() const
{
    return {112, itemHeight};
}

void MenuItem::paintEvent(QPaintEvent *)
{
    using namespace AppColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const bool selected = isChecked();
    // Disabled wins over selected, so a disabled chosen row uses the disabled content colour.
    const QColor content = !isEnabled() ? MaterialPaint::disabledContent()
                           : selected   ? QColor(onSecondaryContainer)
                                        : QColor(onSurface);
    const QColor container = selected ? QColor(secondaryContainer) : QColor(Qt::transparent);
    // A disabled row gets no state layer.
    const qreal layer = isEnabled() ? MaterialPaint::stateLayerOpacity(MaterialPaint::interaction(
                            this, isDown(), MaterialPaint::hasVisibleFocus(this)))
                                    : 0.0;
    const QColor fill = MaterialPaint::overlay(container, content, layer);
    // An unselected row with no interaction stays transparent and fills nothing.
    if (fill.alpha() > 0)
        painter.fillRect(rect(), fill);

    int x = sidePadding;
    if (!m_iconName.isEmpty()) {
        MaterialIcon::paint(painter, QRectF(x, (height() - glyphSize) / 2.0, glyphSize, glyphSize),
                            m_iconName, isEnabled() ? QColor(onSurfaceVariant) : content);
        x += glyphSize + glyphGap;
    }
    painter.setFont(font());
    painter.setPen(content);
    // The text width ends 12 px before the right edge, after the glyph if there is one.
    const int textWidth = width() - x - sidePadding;
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     MaterialPaint::elided(painter, text(), textWidth));
}
