#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QRgb>
#include <QSize>
#include <QString>

class QPainter;
class QPainterPath;
class QWidget;

// Painting shared by the kit's controls: state layers, elevation shadows, outlines and badges,
// so every control reacts to hover, press and focus the same way.
namespace MaterialPaint {

enum class Elevation { Level0, Level1, Level2, Level3 };

// The colour at `alpha` times its own opacity; a role is taken as opaque (AppColors::withAlpha).
QColor withAlpha(const QColor &color, qreal alpha);
QColor withAlpha(QRgb rgb, qreal alpha);

// What a control shows of the pointer and the keyboard.
struct Interaction
{
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
};

// A state pinned on a control for the kit gallery, which shows hovered, pressed and focused
// controls side by side although only one can really be under the pointer or focused.
enum class PreviewState { None, Hovered, Pressed, Focused };
void setPreviewState(QWidget *widget, PreviewState state);
PreviewState previewState(const QWidget *widget);

// The control's interaction: the pinned preview state when there is one, else the pointer
// (`underMouse`), the given pressed flag and the given focus (usually `hasVisibleFocus`).
Interaction interaction(const QWidget *widget, bool pressed, bool focused);

// Opacity of the state layer drawn over a container in the content's colour.
qreal stateLayerOpacity(bool hovered, bool pressed, bool focused);
qreal stateLayerOpacity(const Interaction &state);
// The container with the state layer already composited, for controls that fill one shape.
QColor overlay(const QColor &container, const QColor &content, qreal opacity);

QPainterPath roundedRect(const QRectF &rect, qreal radius);
QPainterPath topRoundedRect(const QRectF &rect, qreal radius);

void fillRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color);
// A one-pixel (or wider) outline drawn inside `rect`, so it never leaks past the widget.
void strokeRoundedRect(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color,
                       qreal width = 1.0);
// A soft shadow under a surface; keep `elevationMargin` free around the shape for it.
void drawShadow(QPainter &painter, const QRectF &rect, qreal radius, Elevation elevation);
int elevationMargin(Elevation elevation);

// Focus is drawn only when it moved by keyboard: a control focused by a click or by the window
// opening shows no ring.
bool hasVisibleFocus(const QWidget *widget);

// The keyboard focus indicator: a 2 px ring in the secondary colour just inside `rect`.
void drawFocusRing(QPainter &painter, const QRectF &rect, qreal radius);

// The hover, press and focus look of a round touch target (icon buttons, avatars, check boxes,
// radio buttons): a circle of the state layer in `layerColor`, and the focus ring around it.
// Controls draw it only while enabled.
void drawTargetState(QPainter &painter, const QRectF &target, const QColor &layerColor,
                     const Interaction &state);

// Disabled content and container colours of every control.
QColor disabledContent();
QColor disabledContainer();

// Badges: a pill in the error colour with the text centred; empty text gives the small dot.
QSize badgeSize(const QString &text, const QFont &font);
void drawBadge(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font);

// Text elided to the width, in the painter's current font.
QString elided(const QPainter &painter, const QString &text, int width);

// Check boxes and radio buttons: a 40 px touch target followed by an optional label.
QSize labelledTargetSize(const QWidget *widget, const QString &text);
// Draws the label beside the touch target, elided to the room left.
void drawTargetLabel(QPainter &painter, const QWidget *widget, const QString &text);

} // namespace MaterialPaint
