/*
 * Paints a checkable button as a Material check box. paintEvent gets the hover, press and focus
 * state from MaterialPaint, then draws three layers: a round state layer over a 40 px target at
 * the left edge, centred vertically; the box inside it, filled with a tick when checked or
 * outlined when not; and the label. The error flag only changes colours, so setError just stores
 * it and repaints. sizeHint comes from MaterialPaint::labelledTargetSize, and the bare target is
 * the minimum.
 */
#include "shared/widgets/check_box.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/material_paint.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Side of the square target around the box; minimumSizeHint uses it for both dimensions.
constexpr int targetSize = 40;
constexpr int boxSize = 18;
constexpr qreal boxRadius = 2.0;

} // namespace

CheckBox::CheckBox(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setFont(AppTypography::font(TextStyle::BodyMedium));
    setCursor(Qt::PointingHandCursor);
    // Without WA_Hover the widget gets no hover events, and the state layer and border could not
    // react to the pointer.
    setAttribute(Qt::WA_Hover);
    // TabFocus: the keyboard can focus it, but a click toggles it without taking focus.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

bool CheckBox::hasError() const
{
    return m_error;
}

void CheckBox::setError(bool error)
{
    m_error = error;
    update();
}

QSize CheckBox::sizeHint() const
{
    return MaterialPaint::labelledTargetSize(this, text());
}

QSize CheckBox::minimumSizeHint() const
{
    return {targetSize, targetSize};
}

bool CheckBox::hitButton(const QPoint &pos) const
{
    // Any point of the widget counts as a hit, so clicking the label toggles it just like clicking
    // the box.
    return rect().contains(pos);
}

void CheckBox::paintEvent(QPaintEvent *)
{
    using namespace AppColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const bool enabled = isEnabled();
    const bool checked = isChecked();
    const MaterialPaint::Interaction state
        = MaterialPaint::interaction(this, isDown(), MaterialPaint::hasVisibleFocus(this));
    // The target's top is half the leftover height. For a 48 px tall widget, (48 − 40) / 2 = 4, so
    // the box lands at x = 20 − 9 = 11 and y = 4 + 20 − 9 = 15.
    const QRectF target(0, (height() - targetSize) / 2.0, targetSize, targetSize);
    const QRectF box(target.center().x() - boxSize / 2.0, target.center().y() - boxSize / 2.0,
                     boxSize, boxSize);

    // Material's state layer: the accent over a ticked box, the surface colour over an empty
    // one, except that pressing an empty box already shows the colour it is about to take.
    const QColor accent = m_error ? QColor(error) : QColor(primary);
    if (enabled) {
        // checked != pressed gives primary for a ticked box at rest or an empty box being pressed,
        // and onSurface for an empty box at rest or a ticked box being pressed. The error colour
        // overrides both.
        const QColor layerColor = m_error                    ? QColor(error)
                                  : checked != state.pressed ? QColor(primary)
                                                             : QColor(onSurface);
        MaterialPaint::drawTargetState(painter, target, layerColor, state);
    }

    if (checked) {
        const QColor fill = enabled ? accent : MaterialPaint::disabledContent();
        MaterialPaint::fillRoundedRect(painter, box, boxRadius, fill);
        QPainterPath mark;
        // The tick is drawn in box coordinates for the 18 px box: from (4, 9.5) down to (7.5, 13),
        // then up to (14, 5.5).
        mark.moveTo(box.left() + 4.0, box.top() + 9.5);
        mark.lineTo(box.left() + 7.5, box.top() + 13.0);
        mark.lineTo(box.left() + 14.0, box.top() + 5.5);
        // When disabled, the tick takes the surface colour so it stands out from the disabled
        // fill.
        QPen pen(enabled ? (m_error ? QColor(onError) : QColor(onPrimary)) : QColor(surface), 2.0);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mark);
    } else {
        QColor border = m_error                          ? QColor(error)
                        : state.hovered || state.pressed ? QColor(onSurface)
                                                         : QColor(onSurfaceVariant);
        // Disabled wins over both the error colour and the hover colour.
        if (!enabled)
            border = MaterialPaint::disabledContent();
        MaterialPaint::strokeRoundedRect(painter, box, boxRadius, border, 2.0);
    }

    // The label is placed by MaterialPaint after the target, the same layout labelledTargetSize
    // measures.
    MaterialPaint::drawTargetLabel(painter, this, text());
}
