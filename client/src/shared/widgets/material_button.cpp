/*
 * Paints a Material-style push button by hand on top of QAbstractButton, which keeps the click,
 * press and keyboard behaviour. colors() picks the container, content and outline colours from the
 * variant, the destructive flag, an accent override and the enabled state. paintEvent draws the
 * rounded shape, the state layer, the focus ring or outline, and the centred icon and label. Busy
 * mode creates a CircularProgress child on first use, keeps it centred on resize and recolours it
 * when the enabled state changes, while paintEvent leaves the label out. Setters that change the
 * width call updateGeometry; colour-only setters just repaint.
 */
#include "shared/widgets/material_button.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_shapes.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/material_paint.h"

#include <QEvent>
#include <QPainter>

namespace {

// Icon side, icon-to-label gap, narrowest button width and progress circle diameter, in pixels.
constexpr int glyphSize = 18;
constexpr int iconGap = 8;
constexpr int minimumButtonWidth = 64;
constexpr int progressDiameter = 20;

} // namespace

MaterialButton::MaterialButton(Variant variant, const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_variant(variant)
{
    setText(text);
    setFont(AppTypography::font(TextStyle::LabelLarge));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Keyboard focus only: a click must not leave the focus tint behind on the button.
    setFocusPolicy(Qt::TabFocus);
    // With the Minimum policy, a layout can widen the button but never shrink it below its hint;
    // the height stays fixed.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

MaterialButton::MaterialButton(const QString &text, QWidget *parent)
    : MaterialButton(Variant::Filled, text, parent)
{
}

MaterialButton::Variant MaterialButton::variant() const
{
    return m_variant;
}

void MaterialButton::setVariant(Variant variant)
{
    if (m_variant == variant)
        return;
    m_variant = variant;
    updateGeometry();
    update();
}

QString MaterialButton::iconName() const
{
    return m_iconName;
}

void MaterialButton::setIconName(const QString &name)
{
    if (m_iconName == name)
        return;
    m_iconName = name;
    updateGeometry();
    update();
}

bool MaterialButton::isDestructive() const
{
    return m_destructive;
}

void MaterialButton::setDestructive(bool destructive)
{
    m_destructive = destructive;
    update();
}

void MaterialButton::setAccentColor(const QColor &color)
{
    m_accentColor = color;
    update();
}

bool MaterialButton::isBusy() const
{
    return m_busy;
}

void MaterialButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The circle is created the first time the button turns busy and kept afterwards, only hidden
    // when idle.
    if (busy && !m_progress) {
        m_progress = new CircularProgress(this);
        m_progress->setDiameter(progressDiameter);
        m_progress->setStrokeWidth(2.5);
        m_progress->resize(m_progress->sizeHint());
        // Passing mouse events through lets clicks on the circle still reach the button.
        m_progress->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (busy) {
        // The colour is read when the button turns busy, so it matches the current variant and
        // enabled state.
        m_progress->setColor(colors().content);
        placeProgress();
    }
    // Busy false gets this far only after an earlier busy true, so m_progress exists here.
    m_progress->setVisible(busy);
    update();
}

void MaterialButton::placeProgress()
{
    // E.g. a 120x40 button and a 20x20 circle put the circle at (50, 10).
    if (m_progress)
        m_progress->move((width() - m_progress->width()) / 2, (height() - m_progress->height()) / 2);
}

void MaterialButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placeProgress();
}

void MaterialButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // A busy button is usually disabled too: the circle takes the disabled content colour.
    if (event->type() == QEvent::EnabledChange && m_progress)
        m_progress->setColor(colors().content);
}

QSize MaterialButton::sizeHint() const
{
    const bool hasIcon = !m_iconName.isEmpty();
    // Text buttons pad 12 on each side and the others 24; with an icon the leading side shrinks to
    // 12 or 16 and a Text button's trailing side becomes 16. E.g. a filled button with an icon and
    // a 50 px label is 16 + 24 + 50 + 18 + 8 = 116 wide.
    const int padding = m_variant == Variant::Text ? 12 : 24;
    const int leading = hasIcon ? (m_variant == Variant::Text ? 12 : 16) : padding;
    const int trailing = hasIcon && m_variant == Variant::Text ? 16 : padding;
    int width = leading + trailing + fontMetrics().horizontalAdvance(text());
    if (hasIcon)
        width += glyphSize + (text().isEmpty() ? 0 : iconGap);
    // The width never drops below 64, and the height is the shared AppShapes button height.
    return {qMax(minimumButtonWidth, width), AppShapes::buttonHeight};
}

QSize MaterialButton::minimumSizeHint() const
{
    // Matches the hint so layouts never squeeze the label.
    return sizeHint();
}

MaterialButton::Colors MaterialButton::colors() const
{
    using namespace AppColors;
    // The destructive flag beats an accent colour, and an accent colour beats primary.
    const QColor accent = m_destructive          ? QColor(error)
                          : m_accentColor.isValid() ? m_accentColor
                                                    : QColor(primary);
    const QColor onAccent = m_destructive ? QColor(onError) : QColor(onPrimary);
    // Disabled: filled and tonal buttons get the disabled container, outlined ones keep a disabled
    // outline, and text buttons only dim their content.
    if (!isEnabled()) {
        const bool filled = m_variant == Variant::Filled || m_variant == Variant::Tonal;
        return {filled ? MaterialPaint::disabledContainer() : QColor(Qt::transparent),
                MaterialPaint::disabledContent(),
                m_variant == Variant::Outlined ? MaterialPaint::disabledContainer()
                                               : QColor(Qt::transparent)};
    }
    switch (m_variant) {
    case Variant::Filled: return {accent, onAccent, Qt::transparent};
    case Variant::Tonal:
        return m_destructive ? Colors{QColor(errorContainer), QColor(onErrorContainer), Qt::transparent}
                             : Colors{QColor(secondaryContainer), QColor(onSecondaryContainer),
                                      Qt::transparent};
    case Variant::Outlined:
        return {Qt::transparent, accent, m_destructive ? accent : QColor(outline)};
    case Variant::Text: return {Qt::transparent, accent, Qt::transparent};
    }
    // Reached only for a value outside the enum, and painted like Filled.
    return {accent, onAccent, Qt::transparent};
}

void MaterialButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const Colors c = colors();
    const QRectF shape(rect());
    // A radius of half the height makes the ends fully round.
    const qreal radius = shape.height() / 2.0;
    const MaterialPaint::Interaction state =
        MaterialPaint::interaction(this, isDown(), MaterialPaint::hasVisibleFocus(this));
    // Disabled buttons show no state layer and no focus ring.
    const bool focused = isEnabled() && state.focused;
    const qreal layer = isEnabled() ? MaterialPaint::stateLayerOpacity(state) : 0.0;

    MaterialPaint::fillRoundedRect(painter, shape, radius,
                                   MaterialPaint::overlay(c.container, c.content, layer));
    // The focus ring takes the outline's place instead of being drawn over it.
    if (focused)
        MaterialPaint::drawFocusRing(painter, shape, radius);
    else if (c.outline.alpha() > 0)
        MaterialPaint::strokeRoundedRect(painter, shape, radius, c.outline);

    // While busy, the container stays but the icon and label are left out, and the progress child
    // shows on top.
    if (m_busy)
        return;
    const QString label = text();
    const bool hasIcon = !m_iconName.isEmpty();
    const int sidePadding = m_variant == Variant::Text ? 12 : 16;
    const int textWidth = fontMetrics().horizontalAdvance(label);
    const int contentWidth = textWidth + (hasIcon ? glyphSize + (label.isEmpty() ? 0 : iconGap) : 0);
    // Content is centred but never starts inside the side padding; e.g. width 100 and content 90
    // give 5, raised to 16.
    int x = qMax(sidePadding, (width() - contentWidth) / 2);
    if (hasIcon) {
        const QRectF iconRect(x, (height() - glyphSize) / 2.0, glyphSize, glyphSize);
        MaterialIcon::paint(painter, iconRect, m_iconName, c.content);
        x += glyphSize + iconGap;
    }
    if (!label.isEmpty()) {
        painter.setPen(c.content);
        painter.setFont(font());
        // The label is elided to the room left before the right padding.
        const int textSpace = width() - sidePadding - x;
        painter.drawText(QRect(x, 0, qMax(textSpace, textWidth), height()),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         MaterialPaint::elided(painter, label, textSpace));
    }
}
