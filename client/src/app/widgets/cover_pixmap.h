#pragma once

#include <QPixmap>

class QPainter;
class QRect;

// A picture drawn to cover an area whatever its shape, like a photo cropped to fill a frame:
// scaled until both sides are covered and centred, the overflow cut. The scaled copy is kept
// for the last size, so repainting a window does not scale the picture again.
class CoverPixmap
{
public:
    explicit CoverPixmap(const QPixmap &source = {});

    bool isNull() const;

    // Draws into `area` at the painter's device pixel ratio.
    void paint(QPainter &painter, const QRect &area);

private:
    QPixmap m_source;
    QPixmap m_scaled;
};
