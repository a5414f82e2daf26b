/*
 * Draws one list row as a self-contained widget: a leading picture or icon, a title, an optional
 * subtitle, and at the end either a trailing text or a trailing child widget, plus selection,
 * hover, press and focus layers and an optional divider. Sizing and painting share the geometry
 * helpers: leadingWidth feeds textLeft, and trailingLeft reads the trailing widget's placed
 * geometry, so layoutTrailing must run on resize and on each new trailing widget before painting.
 * Setters that can change the height call updateGeometry, while the others only repaint. A click
 * is a left press then release inside the row, or Return, Enter or Space while clickable.
 */
#include "shared/widgets/list_row.h"

#include "app/theme/app_colors.h"
#include "app/theme/app_typography.h"
#include "app/theme/material_icon.h"
#include "shared/widgets/material_paint.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Spacing in pixels; the text keeps 24 px clear of the right edge but only 16 on the left.
constexpr int leadingPadding = 16;
constexpr int trailingPadding = 24;
constexpr int gap = 16;
constexpr int iconSize = 24;
constexpr int verticalPadding = 8;
// Row heights without and with a subtitle, before the dense 8 px reduction.
constexpr int oneLineHeight = 56;
constexpr int twoLineHeight = 72;

} // namespace

ListRow::ListRow(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_subtitle(subtitle)
{
    // Makes the row repaint on hover enter and leave, so the hover state layer appears.
    setAttribute(Qt::WA_Hover);
    // Fixed vertically, so layouts give the row its sizeHint height and only stretch its width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString ListRow::title() const
{
    return m_title;
}

void ListRow::setTitle(const QString &title)
{
    m_title = title;
    update();
}

QString ListRow::subtitle() const
{
    return m_subtitle;
}

void ListRow::setSubtitle(const QString &subtitle)
{
    // The height depends only on whether a subtitle exists, so geometry is re-asked only when one
    // appears or vanishes; swapping one subtitle text for another just repaints.
    const bool linesChanged = m_subtitle.isEmpty() != subtitle.isEmpty();
    m_subtitle = subtitle;
    if (linesChanged)
        updateGeometry();
    update();
}

void ListRow::setLeadingPicture(const QPixmap &picture, PictureShape shape, int size, int radius)
{
    m_picture = picture;
    m_shape = shape;
    m_pictureSize = size;
    m_pictureRadius = radius;
    // Picture and icon exclude each other; leadingWidth and paintEvent check m_pictureSize first
    // in any case.
    m_leadingIcon.clear();
    updateGeometry();
    layoutTrailing();
    update();
}

void ListRow::setLeadingIconName(const QString &name)
{
    m_leadingIcon = name;
    m_picture = QPixmap();
    m_pictureSize = 0;
    update();
}

void ListRow::clearLeading()
{
    m_leadingIcon.clear();
    m_picture = QPixmap();
    m_pictureSize = 0;
    updateGeometry();
    update();
}

void ListRow::setTrailingText(const QString &text)
{
    m_trailingText = text;
    update();
}

QString ListRow::trailingText() const
{
    return m_trailingText;
}

void ListRow::setTrailingWidget(QWidget *widget)
{
    if (m_trailing == widget)
        return;
    // The previous widget is destroyed here; passing the same pointer again returns early above,
    // so it is not deleted while still in use.
    delete m_trailing;
    m_trailing = widget;
    if (widget) {
        // Reparenting hides a widget in Qt, so it is shown again once it belongs to the row.
        widget->setParent(this);
        widget->show();
    }
    layoutTrailing();
    update();
}

QWidget *ListRow::trailingWidget() const
{
    return m_trailing;
}

bool ListRow::isClickable() const
{
    return m_clickable;
}

void ListRow::setClickable(bool clickable)
{
    m_clickable = clickable;
    // Clicks give no focus, and rows that aren't clickable take none at all, so Tab skips them and
    // keyPressEvent never sees the activation keys.
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
    update();
}

bool ListRow::isSelected() const
{
    return m_selected;
}

void ListRow::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void ListRow::setDividerVisible(bool visible)
{
    m_divider = visible;
    update();
}

void ListRow::setDense(bool dense)
{
    m_dense = dense;
    updateGeometry();
    update();
}

int ListRow::leadingWidth() const
{
    if (m_pictureSize > 0)
        return m_pictureSize;
    return m_leadingIcon.isEmpty() ? 0 : iconSize;
}

int ListRow::textLeft() const
{
    const int leading = leadingWidth();
    // E.g. a 40 px picture puts the text at 16 + 40 + 16 = 72, an icon at 16 + 24 + 16 = 56, and
    // no leading column at 16.
    return leadingPadding + (leading > 0 ? leading + gap : 0);
}

int ListRow::trailingLeft() const
{
    int right = width() - trailingPadding;
    // A visible trailing widget bounds the text a gap before its left edge, as placed by
    // layoutTrailing; otherwise the trailing text's width and a gap come off the right padding,
    // e.g. width 360 and a 40 px text give 360 - 24 - 40 - 16 = 280.
    if (m_trailing && !m_trailing->isHidden())
        right = m_trailing->geometry().left() - gap;
    else if (!m_trailingText.isEmpty())
        right -= QFontMetrics(AppTypography::font(TextStyle::LabelMedium))
                     .horizontalAdvance(m_trailingText)
                 + gap;
    return right;
}

QSize ListRow::sizeHint() const
{
    // E.g. a dense row with a subtitle is 72 - 8 = 64, and a 56 px picture raises it to 56 + 16 =
    // 72; a trailing widget likewise gets 8 px above and below.
    int height = m_subtitle.isEmpty() ? oneLineHeight : twoLineHeight;
    if (m_dense)
        height -= 8;
    height = qMax(height, leadingWidth() + 2 * verticalPadding);
    if (m_trailing)
        height = qMax(height, m_trailing->sizeHint().height() + 2 * verticalPadding);
    // The 320 width is only a preference; the Expanding policy lets layouts widen or narrow it.
    return {320, height};
}

QSize ListRow::minimumSizeHint() const
{
    // Keeps at least 48 px for the text after the leading column.
    return {textLeft() + 48, sizeHint().height()};
}

void ListRow::layoutTrailing()
{
    if (!m_trailing)
        return;
    const QSize size = m_trailing->sizeHint();
    // Controls carry their own touch margins, so they reach closer to the edge than text.
    const int right = width() - leadingPadding;
    // Centred vertically; integer division rounds an odd leftover down, so the widget may sit one
    // pixel high.
    m_trailing->setGeometry(right - size.width(), (height() - size.height()) / 2, size.width(),
                            size.height());
}

void ListRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Re-placing on every resize keeps the widget at the right edge, and trailingLeft in step with
    // it.
    layoutTrailing();
}

void ListRow::changeEvent(QEvent *event)
{
    // Every colour in paintEvent depends on the enabled state, so the row repaints.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void ListRow::paintEvent(QPaintEvent *)
{
    using namespace AppColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const bool enabled = isEnabled();
    const MaterialPaint::Interaction state
        = MaterialPaint::interaction(this, m_pressed, MaterialPaint::hasVisibleFocus(this));
    // Rows that aren't clickable, or are disabled, get no state layer and no focus ring, only the
    // selection tint.
    const bool reacts = m_clickable && enabled;
    const QColor container = m_selected ? QColor(secondaryContainer) : QColor(Qt::transparent);
    // onSurface is blended over the container at the state's opacity; an unselected row at rest
    // comes out fully transparent and is not filled.
    const QColor fill = MaterialPaint::overlay(
        container, onSurface, reacts ? MaterialPaint::stateLayerOpacity(state) : 0.0);
    if (fill.alpha() > 0)
        painter.fillRect(rect(), fill);
    if (reacts && state.focused)
        MaterialPaint::drawFocusRing(painter, QRectF(rect()), 0.0);

    const qreal centreY = height() / 2.0;
    if (m_pictureSize > 0) {
        const QRectF target(leadingPadding, centreY - m_pictureSize / 2.0, m_pictureSize,
                            m_pictureSize);
        QPainterPath clip;
        if (m_shape == PictureShape::Circle)
            clip.addEllipse(target);
        else
            clip = MaterialPaint::roundedRect(target, m_pictureRadius);
        painter.save();
        painter.setClipPath(clip);
        if (m_picture.isNull()) {
            // Without a picture, an empty tile of the same shape keeps the column's place.
            painter.fillRect(target, QColor(surfaceContainerHighest));
        } else {
            // Scaled to cover the square, centred, like a cropped thumbnail.
            const QSizeF picture = m_picture.deviceIndependentSize();
            // Cover scaling takes the larger ratio and lets the clip cut the overflow; e.g. a
            // 200x100 picture in a 40 square scales by 0.4 to 80x40, centred, so 20 px are cut on
            // each side.
            const qreal scale
                = qMax(target.width() / picture.width(), target.height() / picture.height());
            const QSizeF drawn = picture * scale;
            const QRectF source(QPointF(target.center().x() - drawn.width() / 2.0,
                                        target.center().y() - drawn.height() / 2.0),
                                drawn);
            painter.drawPixmap(source, m_picture, QRectF(m_picture.rect()));
        }
        // Disabled rows veil the picture with the surface colour instead of recolouring it.
        if (!enabled)
            painter.fillRect(target, MaterialPaint::withAlpha(surface, 0.62));
        // Restoring drops the clip path before the text is drawn.
        painter.restore();
    } else if (!m_leadingIcon.isEmpty()) {
        MaterialIcon::paint(
            painter, QRectF(leadingPadding, centreY - iconSize / 2.0, iconSize, iconSize),
            m_leadingIcon, enabled ? QColor(onSurfaceVariant) : MaterialPaint::disabledContent());
    }

    const int left = textLeft();
    const int right = trailingLeft();
    // Clamped so a narrow row never passes a negative width to elided.
    const int available = qMax(0, right - left);
    const QFont titleFont = AppTypography::font(TextStyle::BodyLarge);
    const QFont subtitleFont = AppTypography::font(TextStyle::BodyMedium);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int subtitleHeight = QFontMetrics(subtitleFont).height();
    const bool twoLines = !m_subtitle.isEmpty();
    const int blockHeight = titleHeight + (twoLines ? subtitleHeight : 0);
    // Title and subtitle are centred as one block; e.g. line heights of 24 and 20 in a 72 row
    // start the title at 36 - 22 = 14.
    const int top = qRound(centreY - blockHeight / 2.0);

    painter.setFont(titleFont);
    painter.setPen(enabled ? QColor(m_selected ? onSecondaryContainer : onSurface)
                           : MaterialPaint::disabledContent());
    painter.drawText(QRect(left, top, available, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     MaterialPaint::elided(painter, m_title, available));
    if (twoLines) {
        painter.setFont(subtitleFont);
        painter.setPen(enabled ? QColor(onSurfaceVariant) : MaterialPaint::disabledContent());
        painter.drawText(QRect(left, top + titleHeight, available, subtitleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         MaterialPaint::elided(painter, m_subtitle, available));
    }

    // Trailing text is drawn only when no visible trailing widget takes its place, the same test
    // trailingLeft uses.
    if (!m_trailingText.isEmpty() && !(m_trailing && !m_trailing->isHidden())) {
        painter.setFont(AppTypography::font(TextStyle::LabelMedium));
        painter.setPen(enabled ? QColor(onSurfaceVariant) : MaterialPaint::disabledContent());
        // The box runs from a gap after the text area to the right padding and is right-aligned;
        // it isn't elided because trailingLeft already reserved the text's full width.
        painter.drawText(QRect(right + gap, 0, width() - trailingPadding - right - gap, height()),
                         Qt::AlignRight | Qt::AlignVCenter, m_trailingText);
    }

    if (m_divider) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The divider starts under the text, not under the leading column, and runs to the right
        // edge.
        painter.fillRect(QRect(left, height() - 1, width() - left, 1), QColor(outlineVariant));
    }
}

void ListRow::mousePressEvent(QMouseEvent *event)
{
    if (m_clickable && event->button() == Qt::LeftButton) {
        // Tracking the press lets release know it began on this row and lets paint show the
        // pressed layer.
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ListRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_clickable && m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        update();
        event->accept();
        // A release outside the row clears the press but emits nothing.
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ListRow::keyPressEvent(QKeyEvent *event)
{
    // Activation keys emit on key press with no pressed look; any other key goes to QWidget.
    if (m_clickable
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
            || event->key() == Qt::Key_Space)) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}
