/*
 * Draws icons from a ligature icon font: the name of an icon, written in that font, becomes its
 * glyph. The font is looked for once at fixed system paths and registered with the font database.
 * paint draws into a rectangle; pixmap renders through paint into a transparent square and caches
 * it; icon bundles pixmaps at ratios 1 and 2.
 */
#include "app/theme/material_icon.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmapCache>
#include <QtMath>

namespace {

const char *const fontPaths[] = {
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf",
    "/usr/local/share/fonts/MaterialIcons-Regular.ttf",
};

QString &loadedFamily()
{
    static QString family;
    return family;
}

} // namespace

bool MaterialIcon::ensureFontLoaded()
{
    // Only one attempt is made. After a failure, later calls return false at once without checking
    // the paths again.
    static bool attempted = false;
    if (attempted)
        return !loadedFamily().isEmpty();
    attempted = true;
    for (const char *path : fontPaths) {
        if (!QFile::exists(QString::fromLatin1(path)))
            continue;
        // When addApplicationFont fails, it returns -1 and the family list for that id is empty,
        // so the loop moves on to the next path.
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) {
            loadedFamily() = families.first();
            return true;
        }
    }
    qDebug("MaterialIcon: falha ao carregar a fonte de ícones");
    return false;
}

QString MaterialIcon::fontFamily()
{
    ensureFontLoaded();
    return loadedFamily();
}

QFont MaterialIcon::font(int pixelSize)
{
    QFont font(fontFamily());
    font.setPixelSize(pixelSize);
    // Letter spacing or hinting changes would break the ligatures that map names to glyphs.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.0);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void MaterialIcon::paint(QPainter &painter, const QRectF &rect, const QString &name,
                         const QColor &color)
{
    if (name.isEmpty())
        return;
    // The font is sized to the smaller side so the glyph fits a non-square rectangle: a 24 by 40
    // rectangle gives a 24 px font.
    const int size = qRound(qMin(rect.width(), rect.height()));
    painter.save();
    painter.setFont(font(size));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, name);
    painter.restore();
}

QPixmap MaterialIcon::pixmap(const QString &name, const QColor &color, int size,
                             qreal devicePixelRatio)
{
    // The key holds every input that changes the pixels, so different colours, sizes or ratios
    // never share a cache entry.
    const QString key = QStringLiteral("material-icon:%1:%2:%3:%4")
                            .arg(name, color.name(QColor::HexArgb))
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    // The pixmap is sized in physical pixels while the painter works in logical ones. For example,
    // size 24 at ratio 1.5 gives a 36 px pixmap painted through a 24 by 24 rectangle.
    const int physical = qCeil(size * devicePixelRatio);
    result = QPixmap(physical, physical);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paint(painter, QRectF(0, 0, size, size), name, color);
    }
    QPixmapCache::insert(key, result);
    return result;
}

QIcon MaterialIcon::icon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size, 1.0));
    icon.addPixmap(pixmap(name, color, size, 2.0));
    return icon;
}
