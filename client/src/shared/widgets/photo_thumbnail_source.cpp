#include "shared/widgets/photo_thumbnail_source.h"

#include "shared/services/photo_uploader.h"
#include "shared/services/remote_image_loader.h"

#include <QPointer>

void PhotoThumbnailSource::request(const QString &path)
{
    // Rows without a photo of their own show a placeholder compiled into the program.
    if (path.startsWith(QLatin1String("assets/"))) {
        const QImage picture = RemoteImageLoader::asset(path).toImage();
        if (picture.isNull())
            emit failed(path);
        else
            emit loaded(path, picture);
        return;
    }
    load(path);
}

QCoro::Task<void> PhotoThumbnailSource::load(QString path)
{
    const QPointer<PhotoThumbnailSource> self(this);
    QImage picture;
    try {
        picture = co_await RemoteImageLoader::load(PhotoUploader::publicUrl(path));
    } catch (...) {
        // A row without its picture keeps its icon; a missing photo is not worth a message.
    }
    if (!self)
        co_return;
    if (picture.isNull())
        emit failed(path);
    else
        emit loaded(path, picture);
}
