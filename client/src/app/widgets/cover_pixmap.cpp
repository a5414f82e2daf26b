/*
 * Scales the source to cover the area in device pixels, crops the centre, and caches the result
 * until the physical size changes.
 */
#include "app/widgets/cover_pixmap.h"

#include <QPaintDevice>
#include <QPainter>

CoverPixmap::CoverPixmap(const QPixmap &source)
    : m_source(source)
{}

bool CoverPixmap::isNull() const
{
    return m_source.isNull();
}

void CoverPixmap::paint(QPainter &painter, const QRect &area)
{
    if (m_source.isNull() || area.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize physical = (QSizeF(area.size()) * ratio).toSize();
    if (m_scaled.size() != physical) {
        const QPixmap scaled
            = m_source.scaled(physical, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // Example: a 200x100 source for a 100x100 area scales to 200x100, since the height must
        // reach 100, and the crop starts at x 50, y 0.
        const QRect crop((scaled.width() - physical.width()) / 2,
                         (scaled.height() - physical.height()) / 2, physical.width(),
                         physical.height());
        m_scaled = scaled.copy(crop);
    }
    m_scaled.setDevicePixelRatio(ratio);
    painter.drawPixmap(area.topLeft(), m_scaled);
}
