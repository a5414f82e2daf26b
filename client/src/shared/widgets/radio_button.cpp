/*
 * Paints a checkable, auto-exclusive button as a ring in a 40 px square target at its left edge,
 * with a dot inside when checked and the label drawn by MaterialPaint. The whole widget rectangle
 * counts as a hit, so clicking the label toggles the button too. sizeHint asks MaterialPaint for
 * the target plus the label, while minimumSizeHint is the bare target.
 */
#include "shared/widgets/radio_button.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "shared/widgets/material_paint.h"

#include <QPainter>

namespace {

constexpr int targetSize = 40;
constexpr qreal ringDiameter = 20.0;
constexpr qreal dotDiameter = 10.0;

} // namespace

RadioButton::RadioButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setAutoExclusive(true);
    setFont(AppTypography::font(TextStyle::BodyMedium));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize RadioButton::sizeHint() const
{
    return MaterialPaint::labelledTargetSize(this, text());
}

QSize RadioButton::minimumSizeHint() const
{
    return {targetSize, targetSize};
}

bool RadioButton::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void RadioButton::paintEvent(QPaintEvent *)
{
    using namespace AppColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const bool enabled = isEnabled();
    const bool checked = isChecked();
    const MaterialPaint::Interaction state
        = MaterialPaint::interaction(this, isDown(), MaterialPaint::hasVisibleFocus(this));
    // The target is centred vertically: at a height of 48 the top is (48 - 40) / 2 = 4.
    const QRectF target(0, (height() - targetSize) / 2.0, targetSize, targetSize);
    const QPointF centre = target.center();

    // A disabled button gets no state layer at all.
    if (enabled) {
        // The layer takes the colour of the state a press would lead to. If unchecked and pressed,
        // checked != pressed is true, so it uses primary. If checked and pressed, it is false, so
        // it uses onSurface.
        const QColor layerColor = checked != state.pressed ? QColor(primary) : QColor(onSurface);
        MaterialPaint::drawTargetState(painter, target, layerColor, state);
    }

    QColor color = checked                          ? QColor(primary)
                   : state.hovered || state.pressed ? QColor(onSurface)
                                                    : QColor(onSurfaceVariant);
    // Disabled wins over the checked and hover colours chosen above.
    if (!enabled)
        color = MaterialPaint::disabledContent();
    const QRectF ring(centre.x() - ringDiameter / 2.0, centre.y() - ringDiameter / 2.0,
                      ringDiameter, ringDiameter);
    // A corner radius of half the diameter turns the rounded rect into a circle, stroked 2 px
    // wide.
    MaterialPaint::strokeRoundedRect(painter, ring, ringDiameter / 2.0, color, 2.0);
    if (checked) {
        const QRectF dot(centre.x() - dotDiameter / 2.0, centre.y() - dotDiameter / 2.0,
                         dotDiameter, dotDiameter);
        MaterialPaint::fillRoundedRect(painter, dot, dotDiameter / 2.0, color);
    }

    MaterialPaint::drawTargetLabel(painter, this, text());
}
