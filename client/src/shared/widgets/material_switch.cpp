/*
 * Paints its own switch on QAbstractButton. m_position, from 0 (off) to 1 (on), places and sizes
 * the handle. checkStateSet snaps it when the checked state changes, and nextCheckState then
 * restarts a QVariantAnimation from the old value after a user toggle. The animation writes each
 * step back into m_position and repaints. paintEvent draws the track, focus ring, state layer,
 * handle and label from the check state, m_position and the interaction from MaterialPaint. The
 * switch sits at the right end of the widget, the label at the left.
 */
#include "shared/widgets/material_switch.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/material_paint.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr qreal trackWidth = 52.0;
constexpr qreal trackHeight = 32.0;
constexpr qreal stateLayerSize = 40.0;
// The state layer around the handle reaches 4 px past the track at both ends.
constexpr qreal margin = (stateLayerSize - trackHeight) / 2.0;
// 52 + 2 × 4 gives 60 px; the height is the 40 px state layer.
constexpr int switchWidth = static_cast<int>(trackWidth + 2 * margin);
constexpr int switchHeight = static_cast<int>(stateLayerSize);
constexpr int labelGap = 16;

} // namespace

MaterialSwitch::MaterialSwitch(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_animation(new QVariantAnimation(this))
{
    setText(text);
    setCheckable(true);
    setFont(AppTypography::font(TextStyle::BodyMedium));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    // Without a label the width is fixed at the switch's own size.
    setSizePolicy(text.isEmpty() ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Each slide takes 150 ms, fast at first and easing out.
    m_animation->setDuration(150);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // Every animation step moves the handle and repaints.
        m_position = value.toReal();
        update();
    });
}

QSize MaterialSwitch::sizeHint() const
{
    // A label adds its text width and a 16 px gap to the 60 px switch.
    const int label = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + labelGap;
    return {switchWidth + label, switchHeight};
}

QSize MaterialSwitch::minimumSizeHint() const
{
    return {switchWidth, switchHeight};
}

bool MaterialSwitch::hitButton(const QPoint &pos) const
{
    // The whole widget, label included, takes the click, so the full row toggles.
    return rect().contains(pos);
}

void MaterialSwitch::checkStateSet()
{
    // Set from code (setChecked): no slide.
    QAbstractButton::checkStateSet();
    // Stopping the slide keeps a later animation step from overwriting the snapped position.
    m_animation->stop();
    m_position = isChecked() ? 1.0 : 0.0;
    update();
}

void MaterialSwitch::nextCheckState()
{
    // Toggled by the user: slide from where the handle was (setChecked has just snapped it).
    const qreal from = m_position;
    QAbstractButton::nextCheckState();
    m_position = from;
    animateTo(isChecked());
}

void MaterialSwitch::animateTo(bool checked)
{
    const qreal target = checked ? 1.0 : 0.0;
    m_animation->stop();
    // A hidden switch snaps to the end with no animation.
    if (!isVisible()) {
        m_position = target;
        update();
        return;
    }
    // Starting from the current position lets a toggle in mid-slide reverse from where the handle
    // is.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(target);
    m_animation->start();
}

QRectF MaterialSwitch::trackRect() const
{
    // The track is aligned to the right edge: in a 200 px wide widget it starts at 200 − 60 + 4 =
    // 144.
    return QRectF(width() - switchWidth + margin, (height() - trackHeight) / 2.0, trackWidth,
                  trackHeight);
}

void MaterialSwitch::paintEvent(QPaintEvent *)
{
    using namespace AppColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const bool enabled = isEnabled();
    const bool on = isChecked();
    const MaterialPaint::Interaction state
        = MaterialPaint::interaction(this, isDown(), MaterialPaint::hasVisibleFocus(this));
    const QRectF track = trackRect();
    const qreal radius = trackHeight / 2.0;

    // Track: outlined when off, filled with the primary colour when on.
    if (!enabled) {
        MaterialPaint::fillRoundedRect(
            painter, track, radius,
            on ? MaterialPaint::disabledContainer()
               : MaterialPaint::withAlpha(surfaceContainerHighest, 0.12));
        if (!on)
            MaterialPaint::strokeRoundedRect(painter, track, radius,
                                             MaterialPaint::disabledContainer(), 2.0);
    } else if (on) {
        MaterialPaint::fillRoundedRect(painter, track, radius, QColor(primary));
    } else {
        MaterialPaint::fillRoundedRect(painter, track, radius, QColor(surfaceContainerHighest));
        MaterialPaint::strokeRoundedRect(painter, track, radius, QColor(outline), 2.0);
    }
    if (enabled && state.focused)
        MaterialPaint::drawFocusRing(painter, track.adjusted(-3, -3, 3, 3), radius + 3);

    // Handle: 16 px off, 24 px on, 28 px while pressed, sliding with the animation.
    const qreal left = track.left() + radius;
    const qreal right = track.right() - radius;
    // The centre travels 20 px on a 52 px track, from left edge + 16 to right edge − 16.
    const QPointF centre(left + (right - left) * m_position, track.center().y());
    // 16 px at position 0, 24 at 1, and 20 halfway through the slide.
    qreal diameter = 16.0 + 8.0 * m_position;
    if (enabled && state.pressed)
        diameter = 28.0;

    if (enabled) {
        const qreal opacity = MaterialPaint::stateLayerOpacity(state);
        if (opacity > 0.0) {
            // The 40 px layer follows the handle's centre as it slides.
            const QRectF layer(centre.x() - stateLayerSize / 2.0, centre.y() - stateLayerSize / 2.0,
                               stateLayerSize, stateLayerSize);
            MaterialPaint::fillRoundedRect(
                painter, layer, stateLayerSize / 2.0,
                MaterialPaint::withAlpha(on ? primary : onSurface, opacity));
        }
    }

    QColor handle;
    if (!enabled)
        handle = on ? QColor(surface) : MaterialPaint::disabledContent();
    else if (on)
        handle = state.hovered || state.pressed || state.focused ? QColor(primaryContainer)
                                                                 : QColor(onPrimary);
    else
        handle = state.hovered || state.pressed || state.focused ? QColor(onSurfaceVariant)
                                                                 : QColor(outline);
    const QRectF knob(centre.x() - diameter / 2.0, centre.y() - diameter / 2.0, diameter, diameter);
    MaterialPaint::fillRoundedRect(painter, knob, diameter / 2.0, handle);

    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(enabled ? QColor(onSurface) : MaterialPaint::disabledContent());
        // The label area leaves room for the switch and the gap; elided shortens the text to fit.
        const int available = qMax(0, width() - switchWidth - labelGap);
        painter.drawText(QRect(0, 0, available, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         MaterialPaint::elided(painter, text(), available));
    }
}
