#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

// Pictures for the photo widgets: addresses fetched over the backend client's one network
// manager and decoded with their orientation applied, and the placeholders compiled in.
class RemoteImageLoader
{
public:
    // Throws when the address cannot be read or its bytes are not a picture Qt can decode.
    static QCoro::Task<QImage> load(QString address);

    // Decodes bytes, turning the picture as its orientation tag says; null when undecodable.
    static QImage decode(const QByteArray &bytes);

    // A compiled-in picture by the name the pages use ("assets/placeholders/..."); null when
    // the program carries none of that name.
    static QPixmap asset(const QString &name);

    // Draws the picture covering the area, centred, the overflow cut (the painter's clip
    // gives the shape).
    static void paintCover(QPainter &painter, const QImage &picture, const QRectF &area);
};
