#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// Glyphs of the Material Icons font, drawn by ligature name ("home", "arrow_back") or by code
// point, in any colour and size. The font comes from the system's icon font package.
class MaterialIcon
{
public:
    // Loads the font once; later calls only report whether it is available.
    static bool ensureFontLoaded();
    static QString fontFamily();
    static QFont font(int pixelSize);

    static void paint(QPainter &painter, const QRectF &rect, const QString &name,
                      const QColor &color);
    static QPixmap pixmap(const QString &name, const QColor &color, int size,
                          qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &name, const QColor &color, int size = 24);
};
