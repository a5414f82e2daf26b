/*
 * Turns a user-picked picture into a stored product image. pickAndUpload asks the PhotoPicker for
 * bytes and re-encodes them through toStoredJpeg, which decodes with orientation applied, bounds
 * the size and flattens transparency. It then builds a fresh path with makeProductImagePath, hands
 * the JPEG to the PhotoStorage and returns that path. Picker and storage are held by reference, so
 * both must outlive the uploader. publicUrl goes through the shared SupabasePhotoStorage, not the
 * injected storage.
 */
#include "shared/services/photo_uploader.h"

#include "shared/data/photo_storage.h"
#include "shared/data/supabase_photo_storage.h"
#include "shared/errors/app_failure.h"
#include "shared/services/remote_image_loader.h"
#include "shared/utils/photo_paths.h"

#include <QBuffer>
#include <QPainter>

PhotoUploader::PhotoUploader(PhotoPicker &picker, PhotoStorage &storage)
    : m_picker(picker)
    , m_storage(storage)
{}

QByteArray PhotoUploader::toStoredJpeg(const QByteArray &bytes)
{
    QImage image = RemoteImageLoader::decode(bytes);
    if (image.isNull())
        return {};
    // Only pictures larger than kMaxSide on some side are shrunk, keeping proportions: a 4000×3000
    // photo becomes 1600×1200, while an 800×600 one keeps its size.
    if (image.width() > kMaxSide || image.height() > kMaxSide)
        image = image.scaled(kMaxSide, kMaxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency: flatten onto white rather than black.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        image = flat;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", kJpegQuality);
    return jpeg;
}

QCoro::Task<std::optional<QString>> PhotoUploader::pickAndUpload(QWidget *context, PhotoSource source)
{
    const std::optional<PickedPhoto> picked = co_await m_picker.pick(context, source);
    if (!picked)
        co_return std::nullopt;
    // An empty result here means the bytes did not decode; a cancelled pick has already returned
    // nothing above.
    QByteArray jpeg = toStoredJpeg(picked->bytes);
    if (jpeg.isEmpty())
        throw AppFailure(QStringLiteral("Não foi possível ler a imagem escolhida."),
                         QStringLiteral("ERR_INVALID_IMAGE"));
    const QString path = makeProductImagePath();
    QString contentType = QStringLiteral("image/jpeg");
    co_await m_storage.upload(std::move(jpeg), std::move(contentType), path);
    // The path as built: the product rows store it as is.
    co_return path;
}

QString PhotoUploader::publicUrl(const QString &path)
{
    return SupabasePhotoStorage::shared().publicUrl(path);
}
