#pragma once

#include "shared/services/photo_picker.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class PhotoStorage;
class QWidget;

// Product images: picked, bounded to 1600 px, stored as JPEG under "products/".
class PhotoUploader
{
public:
    static constexpr int kMaxSide = 1600;
    static constexpr int kJpegQuality = 90;

    PhotoUploader(PhotoPicker &picker, PhotoStorage &storage);

    // The stored path, or nothing when the user cancels. Throws an AppFailure when the picture
    // cannot be decoded, and storage failures as they come.
    QCoro::Task<std::optional<QString>> pickAndUpload(QWidget *context, PhotoSource source);

    // The picture as the bucket keeps it: oriented, at most kMaxSide on each side, JPEG.
    // Empty when the bytes are not a picture.
    static QByteArray toStoredJpeg(const QByteArray &bytes);

    // The bucket's public address of a path (normalized first).
    static QString publicUrl(const QString &path);

private:
    PhotoPicker &m_picker;
    PhotoStorage &m_storage;
};
