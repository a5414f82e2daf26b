/*
 * Fetches and decodes remote pictures and keeps decoded results in a process-wide cache keyed by
 * address. load checks the cache first; otherwise it sends the request over the transport of
 * SupabaseBootstrap's client, decodes the body and caches a copy. The other static helpers decode
 * bytes, load compiled-in resources and draw a picture covering an area.
 */
#include "shared/services/remote_image_loader.h"

#include "shared/data/http_transport.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/errors/network_error.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>
#include <QPainter>

namespace {

// Lists show the same few thumbnails again and again; keep about 32 MB of decoded pictures.
QCache<QString, QImage> &decodedCache()
{
    // QCache counts cost in whatever units insert is given; the costs here are kilobytes, so 32 ×
    // 1024 is about 32 MB, with the least recently used entries evicted past it.
    static QCache<QString, QImage> cache(32 * 1024);
    return cache;
}

} // namespace

QImage RemoteImageLoader::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Phone pictures are stored sideways with an orientation tag; apply it before any scaling.
    reader.setAutoTransform(true);
    return reader.read();
}

QCoro::Task<QImage> RemoteImageLoader::load(QString address)
{
    if (const QImage *cached = decodedCache().object(address))
        co_return *cached;
    HttpRequest request;
    request.url = QUrl::fromEncoded(address.toUtf8());
    const HttpTransport &transport = SupabaseBootstrap::client().transport();
    const HttpResponse response = co_await transport.send(std::move(request));
    if (!response.isSuccess())
        throw NetworkError(NetworkError::Kind::Other,
                           QStringLiteral("picture answered %1").arg(response.status));
    const QImage image = decode(response.body);
    if (image.isNull())
        throw NetworkError(NetworkError::Kind::Protocol, QStringLiteral("picture not decodable"));
    // The cache owns the heap copy. The cost is the size in kilobytes, at least 1 so tiny images
    // still count: a 100×100 ARGB32 picture of 40000 bytes costs 39.
    decodedCache().insert(address, new QImage(image),
                          std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    co_return image;
}

QPixmap RemoteImageLoader::asset(const QString &name)
{
    return QPixmap(QStringLiteral(":/") + name);
}

void RemoteImageLoader::paintCover(QPainter &painter, const QImage &picture, const QRectF &area)
{
    if (picture.isNull())
        return;
    // KeepAspectRatioByExpanding makes the picture cover the whole area: a 400×200 picture in a
    // 100×100 area scales to 200×100, centred, spilling 50 px on each side.
    const QSizeF scaled = QSizeF(picture.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(QRectF(area.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled),
                      picture);
}
