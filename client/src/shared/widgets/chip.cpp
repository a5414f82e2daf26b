/*
 * Paints a fixed-size Material chip. sizeHint and paintEvent use the same horizontal metrics: 16
 * px padding on each side, or 8 px + an 18 px glyph + 8 px before the text when a leading icon
 * shows. This keeps the painted text inside the hinted width. Filter chips are checkable. When
 * checked, they switch to the secondary container colours and swap any icon for a check glyph.
 * Assist chips never become checked, so they show an icon only when an icon name is set.
 */
#include "shared/widgets/chip.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_shapes.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/material_paint.h"

#include <QPainter>

namespace {

constexpr int glyphSize = 18;

} // namespace

Chip::Chip(const QString &text, Kind kind, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    setText(text);
    // An assist chip is not checkable, so isChecked stays false and it is never "selected" in
    // paintEvent.
    setCheckable(kind == Kind::Filter);
    setFont(AppTypography::font(TextStyle::LabelLarge));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The check mark of a filter chip changes the width.
    connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
}

Chip::Kind Chip::kind() const
{
    return m_kind;
}

QString Chip::iconName() const
{
    return m_iconName;
}

void Chip::setIconName(const QString &name)
{
    m_iconName = name;
    updateGeometry();
    update();
}

bool Chip::showsLeadingIcon() const
{
    // A checked filter chip shows the check glyph even with no icon name; any chip with a name
    // shows its icon.
    return (m_kind == Kind::Filter && isChecked()) || !m_iconName.isEmpty();
}

QSize Chip::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(text());
    // For text 60 px wide: with an icon, 8 + 18 + 8 + 60 + 16 = 110 px; without, 16 + 60 + 16 = 92
    // px.
    const int width = showsLeadingIcon() ? 8 + glyphSize + 8 + textWidth + 16 : 16 + textWidth + 16;
    return {width, AppShapes::chipHeight};
}

QSize Chip::minimumSizeHint() const
{
    // Minimum equals the hint, so a layout cannot shrink the chip below what its text and icon
    // need.
    return sizeHint();
}

void Chip::paintEvent(QPaintEvent *)
{
    using namespace AppColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const bool selected = m_kind == Kind::Filter && isChecked();
    const QRectF shape(rect());
    // Only a selected filter chip gets a filled container. Unselected chips are transparent with
    // an outline, and assist text uses onSurface rather than onSurfaceVariant.
    QColor container = selected ? QColor(secondaryContainer) : QColor(Qt::transparent);
    QColor content = selected ? QColor(onSecondaryContainer)
                              : (m_kind == Kind::Assist ? QColor(onSurface) : QColor(onSurfaceVariant));
    QColor iconColor = selected ? QColor(onSecondaryContainer) : QColor(primary);
    QColor border = selected ? QColor(Qt::transparent) : QColor(outlineVariant);
    // Disabled chips keep their selected or unselected shape but take the disabled colours for
    // container, text, icon and border.
    if (!isEnabled()) {
        container = selected ? MaterialPaint::disabledContainer() : QColor(Qt::transparent);
        content = iconColor = MaterialPaint::disabledContent();
        border = selected ? QColor(Qt::transparent) : MaterialPaint::disabledContainer();
    }
    const MaterialPaint::Interaction state =
        MaterialPaint::interaction(this, isDown(), MaterialPaint::hasVisibleFocus(this));
    // Disabled chips get no state layer. Otherwise the opacity follows the interaction, and
    // overlay combines the content colour with the container at that strength.
    const qreal layer = isEnabled() ? MaterialPaint::stateLayerOpacity(state) : 0.0;
    MaterialPaint::fillRoundedRect(painter, shape, AppShapes::chipRadius,
                                   MaterialPaint::overlay(container, content, layer));
    // A visible focus ring replaces the border. The border is stroked only when it is not
    // transparent, so a selected chip has none.
    if (state.focused && isEnabled())
        MaterialPaint::drawFocusRing(painter, shape, AppShapes::chipRadius);
    else if (border.alpha() > 0)
        MaterialPaint::strokeRoundedRect(painter, shape, AppShapes::chipRadius, border);

    int x = 16;
    if (showsLeadingIcon()) {
        // On a selected filter chip, the check glyph takes the icon's place.
        const QString glyph = selected ? QStringLiteral("check") : m_iconName;
        MaterialIcon::paint(painter, QRectF(8, (height() - glyphSize) / 2.0, glyphSize, glyphSize),
                            glyph, iconColor);
        x = 8 + glyphSize + 8;
    }
    painter.setFont(font());
    painter.setPen(content);
    // The text gets what is left after the leading part and the 16 px right padding, and is elided
    // if the chip is narrower than its hint.
    const int textWidth = width() - x - 16;
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     MaterialPaint::elided(painter, text(), textWidth));
}
