/*
 * Draws a row of equal-width segments inside one pill-shaped outline and keeps at most one
 * selected in m_current (-1 for none). Segments are added with addSegment and addressed by index.
 * segmentRect and segmentAt split the current width the same way, so painting and hit testing
 * agree. A mouse press records the enabled segment under the pointer, and the release selects it
 * only if the pointer is still over it. Left and Right move to the nearest enabled segment, and
 * setCurrentIndex is where the selection changes and currentChanged is emitted.
 */
#include "shared/widgets/segmented_button.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_shapes.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/material_paint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int iconSize = 18;
constexpr int iconGap = 8;
constexpr int padding = 12;

} // namespace

SegmentedButton::SegmentedButton(QWidget *parent)
    : QWidget(parent)
{
    setFont(AppTypography::font(TextStyle::LabelLarge));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int SegmentedButton::addSegment(const QString &text, const QString &iconName)
{
    // New segments start enabled.
    m_segments.append({text, iconName, true});
    updateGeometry();
    update();
    // The new segment's index.
    return count() - 1;
}

int SegmentedButton::count() const
{
    return static_cast<int>(m_segments.size());
}

QString SegmentedButton::segmentText(int index) const
{
    // An index out of range gives an empty text.
    return m_segments.value(index).text;
}

void SegmentedButton::setSegmentEnabled(int index, bool enabled)
{
    if (index < 0 || index >= count())
        return;
    m_segments[index].enabled = enabled;
    update();
}

int SegmentedButton::currentIndex() const
{
    return m_current;
}

void SegmentedButton::setCurrentIndex(int index)
{
    // -1 clears the selection, and the current index emits nothing. Whether the segment is enabled
    // is not checked here; only the mouse and key handlers skip disabled segments.
    if (index < -1 || index >= count() || index == m_current)
        return;
    m_current = index;
    update();
    emit currentChanged(index);
}

int SegmentedButton::segmentWidth() const
{
    // Every segment is as wide as the widest, with room for the check mark it may show.
    int widest = 0;
    for (const Segment &segment : m_segments)
        widest = qMax(widest, fontMetrics().horizontalAdvance(segment.text));
    // With the widest text at 60 px, this gives 12 + 18 + 8 + 60 + 12 = 110. The result is never
    // below 48.
    return qMax(48, padding + iconSize + iconGap + widest + padding);
}

QSize SegmentedButton::sizeHint() const
{
    // qMax keeps one segment's width for a button with no segments.
    return {qMax(1, count()) * segmentWidth(), AppShapes::buttonHeight};
}

QSize SegmentedButton::minimumSizeHint() const
{
    return {count() * 48, AppShapes::buttonHeight};
}

QRectF SegmentedButton::segmentRect(int index) const
{
    // Dividing as qreal lets the cells fill the width exactly: 300 px over 3 segments gives 100
    // each.
    const qreal w = static_cast<qreal>(width()) / qMax(1, count());
    return QRectF(index * w, 0, w, height());
}

int SegmentedButton::segmentAt(const QPoint &pos) const
{
    if (!rect().contains(pos) || count() == 0)
        return -1;
    // A proportional index: x = 250 with 3 segments at 300 px gives 750 / 300 = 2. qBound keeps
    // the result in 0 to count() - 1.
    const int index = static_cast<int>(pos.x() * count() / qMax(1, width()));
    return qBound(0, index, count() - 1);
}

void SegmentedButton::paintEvent(QPaintEvent *)
{
    using namespace AppColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());

    // The half-pixel inset puts the 1 px outline on pixel centres.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height gives the pill its round ends.
    const qreal radius = outer.height() / 2.0;
    const QPainterPath shape = MaterialPaint::roundedRect(outer, radius);
    const QColor border = isEnabled() ? QColor(outline) : MaterialPaint::disabledContainer();
    // A pinned preview state shows on the selected segment (or the first).
    const bool previewing = MaterialPaint::previewState(this) != MaterialPaint::PreviewState::None;
    // With nothing selected, the preview shows on the first segment.
    const int previewed = previewing ? qMax(0, m_current) : -1;
    const bool keyboardFocus = MaterialPaint::hasVisibleFocus(this);

    for (int i = 0; i < count(); ++i) {
        const Segment &segment = m_segments.at(i);
        const bool enabled = isEnabled() && segment.enabled;
        const bool selected = i == m_current;
        const QRectF cell = segmentRect(i);
        QPainterPath cellPath;
        cellPath.addRect(cell);
        // Each cell's fill is clipped to the pill, so the end cells get the rounded corners.
        const QPainterPath clipped = shape.intersected(cellPath);

        QColor container = selected ? QColor(secondaryContainer) : QColor(Qt::transparent);
        const QColor content = !enabled ? MaterialPaint::disabledContent()
                               : selected ? QColor(onSecondaryContainer)
                                          : QColor(onSurface);
        // Hover and press come from this widget's own tracking. The focus layer shows only on the
        // selected segment.
        MaterialPaint::Interaction state{i == m_hovered, i == m_pressed, keyboardFocus && selected};
        if (i == previewed)
            state = MaterialPaint::interaction(this, false, false);
        const qreal layer = enabled ? MaterialPaint::stateLayerOpacity(state) : 0.0;
        container = MaterialPaint::overlay(container, content, layer);
        // A fully transparent result, as for an idle unselected cell, draws nothing.
        if (container.alpha() > 0) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(container);
            painter.drawPath(clipped);
        }

        // A selected segment shows the check instead of its icon. segmentWidth reserves room for
        // it.
        const QString glyph = selected ? QStringLiteral("check") : segment.iconName;
        const int textWidth = painter.fontMetrics().horizontalAdvance(segment.text);
        const int contentWidth = textWidth + (glyph.isEmpty() ? 0 : iconSize + iconGap);
        // The icon, gap and text are centred together: x = centre - (text + 18 + 8) / 2 when there
        // is a glyph.
        qreal x = cell.center().x() - contentWidth / 2.0;
        if (!glyph.isEmpty()) {
            MaterialIcon::paint(painter, QRectF(x, (height() - iconSize) / 2.0, iconSize, iconSize),
                                glyph, content);
            x += iconSize + iconGap;
        }
        painter.setPen(content);
        painter.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         segment.text);

        if (i > 0) {
            painter.setPen(QPen(border, 1.0));
            // Each segment except the first gets a 1 px divider on its left edge, rounded and
            // moved half a pixel so it stays sharp.
            painter.drawLine(QPointF(qRound(cell.left()) + 0.5, 0), QPointF(qRound(cell.left()) + 0.5, height()));
        }
    }
    painter.setPen(QPen(border, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    // A pinned preview state decides the focus ring instead of real keyboard focus.
    const bool focused = previewing ? MaterialPaint::interaction(this, false, false).focused
                                    : keyboardFocus;
    if (focused && isEnabled())
        MaterialPaint::drawFocusRing(painter, QRectF(rect()), height() / 2.0);
}

void SegmentedButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int index = segmentAt(event->position().toPoint());
    // A press outside the segments or on a disabled one records -1, so the release selects
    // nothing.
    m_pressed = index >= 0 && m_segments.at(index).enabled ? index : -1;
    update();
}

void SegmentedButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    // Releasing over another segment, or outside, cancels the press.
    if (pressed >= 0 && segmentAt(event->position().toPoint()) == pressed)
        setCurrentIndex(pressed);
}

void SegmentedButton::mouseMoveEvent(QMouseEvent *event)
{
    const int index = segmentAt(event->position().toPoint());
    if (index != m_hovered) {
        m_hovered = index;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void SegmentedButton::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

void SegmentedButton::keyPressEvent(QKeyEvent *event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // Other keys, and any key on an empty button, go to QWidget.
    if (step == 0 || count() == 0)
        return QWidget::keyPressEvent(event);
    // The search starts next to the current segment, skips disabled ones and stops at the ends
    // without wrapping. At 0 with segment 1 disabled, Right picks 2. With nothing selected, Right
    // starts at 0, and Left finds nothing.
    for (int i = m_current + step; i >= 0 && i < count(); i += step) {
        if (m_segments.at(i).enabled) {
            setCurrentIndex(i);
            break;
        }
    }
}
