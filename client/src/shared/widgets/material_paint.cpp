/*
 * Free painting helpers that the controls share. Colour helpers derive translucent, blended and
 * disabled colours. interaction and stateLayerOpacity turn a widget's pointer, press and focus
 * state into the opacity of its state layer. A preview state, stored as a dynamic property on the
 * widget, overrides that real state. roundedRect clamps radii and feeds the fill, stroke, shadow,
 * focus ring, target and badge helpers. All of these save and restore the painter except
 * drawTargetLabel, which leaves its font and pen set.
 */
#include "shared/widgets/material_paint.h"

#include "app/theme/app_colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QVariant>
#include <QWidget>

namespace MaterialPaint {

QColor withAlpha(const QColor &color, qreal alpha)
{
    QColor result = color;
    // The factor multiplies the existing alpha: a colour at 0.5 with alpha 0.38 ends at 0.19.
    result.setAlphaF(static_cast<float>(alpha * color.alphaF()));
    return result;
}

QColor withAlpha(QRgb rgb, qreal alpha)
{
    return AppColors::withAlpha(rgb, alpha);
}

namespace {

// The preview state is kept as an int under this dynamic property name.
const char *const previewProperty = "vendimoPreviewState";

} // namespace

void setPreviewState(QWidget *widget, PreviewState state)
{
    widget->setProperty(previewProperty, static_cast<int>(state));
    // The repaint shows the pinned state at once.
    widget->update();
}

PreviewState previewState(const QWidget *widget)
{
    const QVariant value = widget->property(previewProperty);
    // A widget never given a state has no property and reads as None.
    return value.isValid() ? static_cast<PreviewState>(value.toInt()) : PreviewState::None;
}

Interaction interaction(const QWidget *widget, bool pressed, bool focused)
{
    switch (previewState(widget)) {
    // A pinned state replaces the real one entirely. Pinned Pressed also reports hovered, and
    // pinned Focused reports neither hover nor press.
    case PreviewState::Hovered: return {true, false, false};
    case PreviewState::Pressed: return {true, true, false};
    case PreviewState::Focused: return {false, false, true};
    case PreviewState::None: break;
    }
    return {widget->underMouse(), pressed, focused};
}

qreal stateLayerOpacity(const Interaction &state)
{
    return stateLayerOpacity(state.hovered, state.pressed, state.focused);
}

qreal stateLayerOpacity(bool hovered, bool pressed, bool focused)
{
    // Press wins over focus and hover, although press and focus share 0.10; hover alone gives
    // 0.08.
    if (pressed)
        return 0.10;
    if (focused)
        return 0.10;
    if (hovered)
        return 0.08;
    return 0.0;
}

QColor overlay(const QColor &container, const QColor &content, qreal opacity)
{
    if (opacity <= 0.0)
        return container;
    // Over a transparent container the layer is the content colour at the opacity itself.
    if (container.alpha() == 0)
        return withAlpha(content, opacity);
    const auto mix = [opacity](int base, int top) {
        // Each channel blends linearly toward the content. A white container with black content at
        // 0.08 gives 255 − 255 × 0.08 = 234.6, rounded to 235. The result keeps the container's
        // alpha, and the content's alpha is ignored.
        return qRound(base + (top - base) * opacity);
    };
    return QColor(mix(container.red(), content.red()), mix(container.green(), content.green()),
                  mix(container.blue(), content.blue()), container.alpha());
}

QPainterPath roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    // The radius is clamped to half the shorter side. A 40 × 20 rectangle with radius 28 gets 10,
    // a pill.
    const qreal r = qMin(radius, qMin(rect.width(), rect.height()) / 2.0);
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath topRoundedRect(const QRectF &rect, qreal radius)
{
    // Only the top corners curve, so the radius may reach the full height but only half the width.
    const qreal r = qMin(radius, qMin(rect.width() / 2.0, rect.height()));
    QPainterPath path;
    // The path runs up the left side, around the top-left arc from 180° to 90°, along the top,
    // around the top-right arc to 0°, and down the right side. closeSubpath then draws the
    // straight bottom edge.
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left(), rect.top() + r);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180.0, -90.0);
    path.lineTo(rect.right() - r, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90.0, -90.0);
    path.lineTo(rect.right(), rect.bottom());
    path.closeSubpath();
    return path;
}

void fillRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    // A fully transparent colour draws nothing, so callers may pass Qt::transparent freely.
    if (color.alpha() == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(roundedRect(rect, radius));
    painter.restore();
}

void strokeRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color,
                       qreal width)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    // Half the pen width is moved inward so the whole stroke lies inside rect. The radius shrinks
    // by the same amount, keeping the outline concentric with a fill of the same rect.
    const qreal inset = width / 2.0;
    painter.drawPath(roundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset));
    painter.restore();
}

int elevationMargin(Elevation elevation)
{
    switch (elevation) {
    case Elevation::Level0: return 0;
    case Elevation::Level1: return 3;
    case Elevation::Level2: return 6;
    case Elevation::Level3: return 10;
    }
    // Reached only by a value outside the enumerators.
    return 0;
}

void drawShadow(QPainter &painter, const QRectF &rect, qreal radius, Elevation elevation)
{
    const int spread = elevationMargin(elevation);
    if (spread == 0)
        return;
    // Stacked translucent shapes, each a little larger and lower, approximate the blurred key
    // shadow of Material elevation without an offscreen blur per paint.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The shadow sits a third of the spread lower: 3.33 px at Level3.
    const qreal yOffset = spread / 3.0;
    for (int i = spread; i >= 1; --i) {
        // Drawing runs from the largest shape to the smallest, each growing i/2 px per side. At
        // Level3 the outermost (i = 10) has alpha 0.005 and the innermost (i = 1) has 0.05.
        // Overlapping shapes darken toward the surface.
        const qreal alpha = 0.10 * (1.0 - static_cast<qreal>(i - 1) / spread) / 2.0;
        painter.setBrush(withAlpha(AppColors::shadow, alpha));
        const QRectF shape = rect.adjusted(-i / 2.0, -i / 2.0 + yOffset, i / 2.0,
                                           i / 2.0 + yOffset);
        painter.drawPath(roundedRect(shape, radius + i / 2.0));
    }
    painter.restore();
}

bool hasVisibleFocus(const QWidget *widget)
{
    // Qt sets WA_KeyboardFocusChange on the window once focus has moved by keyboard, so focus from
    // a click alone shows no ring.
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void drawFocusRing(QPainter &painter, const QRectF &rect, qreal radius)
{
    strokeRoundedRect(painter, rect, radius, QColor(AppColors::secondary), 2.0);
}

void drawTargetState(QPainter &painter, const QRectF &target, const QColor &layerColor,
                     const Interaction &state)
{
    // Half the shorter side makes the target round.
    const qreal radius = qMin(target.width(), target.height()) / 2.0;
    const qreal opacity = stateLayerOpacity(state);
    if (opacity > 0.0)
        fillRoundedRect(painter, target, radius, withAlpha(layerColor, opacity));
    if (state.focused)
        drawFocusRing(painter, target, radius);
}

QColor disabledContent()
{
    return withAlpha(AppColors::onSurface, 0.38);
}

QColor disabledContainer()
{
    return withAlpha(AppColors::onSurface, 0.12);
}

QSize badgeSize(const QString &text, const QFont &font)
{
    // Empty text gives the 6 × 6 dot.
    if (text.isEmpty())
        return {6, 6};
    const QFontMetrics metrics(font);
    const int height = 16;
    // The width is never less than the 16 px height, so short text stays a circle. A 7 px "3"
    // measures 15, which becomes 16.
    const int width = qMax(height, metrics.horizontalAdvance(text) + 8);
    return {width, height};
}

void drawBadge(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font)
{
    // Half the height as radius makes the rectangle a pill.
    fillRoundedRect(painter, rect, rect.height() / 2.0, QColor(AppColors::error));
    if (text.isEmpty())
        return;
    painter.save();
    painter.setFont(font);
    painter.setPen(QColor(AppColors::onError));
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

QString elided(const QPainter &painter, const QString &text, int width)
{
    // elidedText measures without letter spacing rounding the way horizontalAdvance does, and
    // would cut a text that was sized to fit exactly.
    const QFontMetrics metrics = painter.fontMetrics();
    // Text that fits by horizontalAdvance is returned whole, before elidedText can cut it.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // A negative width is clamped to 0.
    return metrics.elidedText(text, Qt::ElideRight, qMax(0, width));
}

namespace {
constexpr int labelledTarget = 40;
constexpr int targetLabelGap = 4;
constexpr int targetTrailingPadding = 8;
} // namespace

QSize labelledTargetSize(const QWidget *widget, const QString &text)
{
    // A label adds the 4 px gap, the text advance and 8 px of trailing padding: 40 + 4 + 60 + 8 =
    // 112 for 60 px of text.
    const int label = text.isEmpty() ? 0
                                     : targetLabelGap + widget->fontMetrics().horizontalAdvance(text)
                                           + targetTrailingPadding;
    return {labelledTarget + label, labelledTarget};
}

void drawTargetLabel(QPainter &painter, const QWidget *widget, const QString &text)
{
    if (text.isEmpty())
        return;
    // These set the font and pen with no save or restore, so they stay on the caller's painter.
    painter.setFont(widget->font());
    painter.setPen(widget->isEnabled() ? QColor(AppColors::onSurface) : disabledContent());
    const int x = labelledTarget + targetLabelGap;
    // The label gets whatever width is left after 44 px; elided shortens the text to fit it.
    const int available = widget->width() - x;
    painter.drawText(QRect(x, 0, available, widget->height()), Qt::AlignVCenter | Qt::AlignLeft,
                     elided(painter, text, available));
}

} // namespace MaterialPaint
