#include "shared/widgets/thumbnail_cache.h"

#include "shared/widgets/thumbnail_source.h"

#include <QImage>

namespace {

// A 56 px thumbnail at twice the pixel density takes about 50 KB: some five hundred rows.
constexpr int cacheKilobytes = 24 * 1024;

// The middle square of the picture, scaled to `side`, like a cropped photo.
QPixmap coverSquare(const QImage &image, int side)
{
    const QImage scaled
        = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return QPixmap::fromImage(
        scaled.copy((scaled.width() - side) / 2, (scaled.height() - side) / 2, side, side));
}

} // namespace

ThumbnailCache::ThumbnailCache(QObject *parent)
    : QObject(parent)
    , m_pixmaps(cacheKilobytes)
{}

void ThumbnailCache::setSource(ThumbnailSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    clear();
    if (source) {
        connect(source, &ThumbnailSource::loaded, this, &ThumbnailCache::onLoaded);
        connect(source, &ThumbnailSource::failed, this, &ThumbnailCache::onFailed);
    }
}

ThumbnailSource *ThumbnailCache::source() const
{
    return m_source;
}

QPixmap ThumbnailCache::thumbnail(const QString &path, int side)
{
    if (path.isEmpty() || side <= 0)
        return {};
    if (const QPixmap *cached = m_pixmaps.object(path))
        return *cached;
    if (!m_source || m_failed.contains(path) || m_pending.contains(path))
        return {};
    // Marked before asking, so a source that answers at once finds the request.
    m_pending.insert(path, side);
    m_source->request(path);
    if (const QPixmap *cached = m_pixmaps.object(path))
        return *cached;
    return {};
}

bool ThumbnailCache::hasFailed(const QString &path) const
{
    return m_failed.contains(path);
}

void ThumbnailCache::clear()
{
    m_pixmaps.clear();
    m_pending.clear();
    m_failed.clear();
}

void ThumbnailCache::onLoaded(const QString &path, const QImage &image)
{
    const auto pending = m_pending.constFind(path);
    // Answers nobody asked for (or asked before a clear) are dropped.
    if (pending == m_pending.constEnd())
        return;
    const int side = pending.value();
    m_pending.erase(pending);
    if (image.isNull()) {
        m_failed.insert(path);
        emit thumbnailChanged(path);
        return;
    }
    const QPixmap square = coverSquare(image, side);
    const qsizetype kilobytes = qMax<qsizetype>(1, qsizetype(side) * side * 4 / 1024);
    m_pixmaps.insert(path, new QPixmap(square), kilobytes);
    emit thumbnailChanged(path);
}

void ThumbnailCache::onFailed(const QString &path)
{
    if (!m_pending.remove(path))
        return;
    m_failed.insert(path);
    emit thumbnailChanged(path);
}
