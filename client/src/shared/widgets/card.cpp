/*
 * A painted card widget. paintEvent draws an optional shadow, the container colour with a state
 * layer, and a focus ring or outline, all on the rectangle inside the contents margins. Mouse
 * press and release, and Enter, Return or Space, turn into clicked() only while the card is
 * clickable; m_pressed links a press to its release.
 */
#include "shared/widgets/card.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_shapes.h"
#include "shared/widgets/material_paint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr MaterialPaint::Elevation cardElevation = MaterialPaint::Elevation::Level1;

} // namespace

Card::Card(Variant variant, QWidget *parent)
    : QWidget(parent)
    , m_variant(variant)
{
    setAttribute(Qt::WA_Hover);
    updateMargins();
}

Card::Card(QWidget *parent)
    : Card(Variant::Elevated, parent)
{
}

Card::Variant Card::variant() const
{
    return m_variant;
}

void Card::setVariant(Variant variant)
{
    m_variant = variant;
    updateMargins();
    update();
}

bool Card::isClickable() const
{
    return m_clickable;
}

void Card::setClickable(bool clickable)
{
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Only clickable cards take Tab focus, which is what shows the focus ring.
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void Card::updateMargins()
{
    // The shadow of an elevated card is drawn inside the widget, so its content keeps clear.
    const int m = m_variant == Variant::Elevated ? MaterialPaint::elevationMargin(cardElevation) : 0;
    // The bottom margin is the largest, then the sides, then the top: with m = 8 the margins are 8
    // left and right, 4 top and 12 bottom.
    setContentsMargins(m, m / 2, m, m + m / 2);
}

void Card::setContainerColor(const QColor &color)
{
    m_containerColor = color;
    update();
}

QRectF Card::surfaceRect() const
{
    const QMargins m = contentsMargins();
    return QRectF(rect()).adjusted(m.left(), m.top(), -m.right(), -m.bottom());
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = surfaceRect();
    QColor container;
    switch (m_variant) {
    case Variant::Elevated:
        // A disabled card no longer floats.
        if (isEnabled())
            MaterialPaint::drawShadow(painter, surface, AppShapes::cardRadius, cardElevation);
        container = AppColors::surfaceContainerLow;
        break;
    case Variant::Filled: container = AppColors::surfaceContainerHighest; break;
    case Variant::Outlined: container = AppColors::surface; break;
    }
    // A valid custom colour overrides the variant's colour, and the disabled fade below applies to
    // it too.
    if (m_containerColor.isValid())
        container = m_containerColor;
    if (!isEnabled())
        container = MaterialPaint::withAlpha(container, 0.38);
    const MaterialPaint::Interaction state =
        MaterialPaint::interaction(this, m_pressed, MaterialPaint::hasVisibleFocus(this));
    const bool reacts = m_clickable && isEnabled();
    // Non-clickable or disabled cards get no state layer, so hover and press leave them unchanged.
    const qreal layer = reacts ? MaterialPaint::stateLayerOpacity(state) : 0.0;
    MaterialPaint::fillRoundedRect(painter, surface, AppShapes::cardRadius,
                                   MaterialPaint::overlay(container, AppColors::onSurface, layer));
    // On a focused outlined card, the focus ring takes the outline's place.
    if (reacts && state.focused)
        MaterialPaint::drawFocusRing(painter, surface, AppShapes::cardRadius);
    else if (m_variant == Variant::Outlined)
        MaterialPaint::strokeRoundedRect(painter, surface, AppShapes::cardRadius,
                                         isEnabled() ? QColor(AppColors::outlineVariant)
                                                     : MaterialPaint::disabledContainer());
}

void Card::mousePressEvent(QMouseEvent *event)
{
    if (m_clickable && event->button() == Qt::LeftButton) {
        // Only the pressed state is recorded here; clicked waits for the release.
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Card::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_clickable && m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
        // A release outside the card ends the press without a click.
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void Card::keyPressEvent(QKeyEvent *event)
{
    // Keys emit at once on press, without showing the pressed state.
    if (m_clickable && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
                        || event->key() == Qt::Key_Space)) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}
