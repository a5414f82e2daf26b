/*
 * A small badge widget placed on an anchor widget and sized to its text. It stays at the anchor's
 * top-right corner by watching the anchor's resizes through an event filter.
 */
#include "shared/widgets/badge.h"

#include "app/theme/app_typography.h"
#include "shared/widgets/material_paint.h"

#include <QEvent>
#include <QPainter>

Badge::Badge(QWidget *anchor)
    : QWidget(anchor)
{
    // Clicks pass through to the anchor below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(AppTypography::font(TextStyle::LabelSmall));
    if (anchor)
        anchor->installEventFilter(this);
    hide();
}

QString Badge::text() const
{
    return m_text;
}

void Badge::setText(const QString &text)
{
    m_text = text;
    reposition();
    setVisible(!text.isEmpty());
    update();
}

void Badge::setOffset(const QPoint &offset)
{
    m_offset = offset;
    reposition();
}

void Badge::setTextPixelSize(int pixelSize)
{
    QFont f = font();
    f.setPixelSize(pixelSize);
    setFont(f);
    reposition();
}

QSize Badge::sizeHint() const
{
    // An empty text is measured as a space, so the badge keeps a valid size while hidden.
    return MaterialPaint::badgeSize(m_text.isEmpty() ? QStringLiteral(" ") : m_text, font());
}

void Badge::reposition()
{
    const QSize size = sizeHint();
    resize(size);
    if (QWidget *anchor = parentWidget())
        move(anchor->width() - m_offset.x() - size.width(), m_offset.y());
    raise();
}

bool Badge::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        reposition();
    return QWidget::eventFilter(watched, event);
}

void Badge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    MaterialPaint::drawBadge(painter, QRectF(rect()), m_text, font());
}
