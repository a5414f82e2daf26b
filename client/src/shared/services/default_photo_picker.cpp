/*
 * Lets the user choose an image with the desktop's modal open-file dialog, starting in the
 * pictures folder, and returns the file's bytes with an extension. Cancelling, a caller that is
 * gone and an unreadable file all give nothing.
 */
#include "shared/services/default_photo_picker.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>

DefaultPhotoPicker &DefaultPhotoPicker::shared()
{
    // Function-local static, created on first use and kept for the life of the program.
    static DefaultPhotoPicker picker;
    return picker;
}

QCoro::Task<std::optional<PickedPhoto>> DefaultPhotoPicker::pick(QWidget *context, PhotoSource source)
{
    if (source == PhotoSource::Camera)
        co_return std::nullopt;
    const QPointer<QWidget> screen(context);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString chosen = QFileDialog::getOpenFileName(
        context, QStringLiteral("Escolher foto"), folder,
        QStringLiteral("Imagens (*.jpg *.jpeg *.png *.webp *.heic *.heif)"));
    // The dialog runs its own event loop; the screen that asked may have gone meanwhile.
    if (chosen.isEmpty() || !screen)
        co_return std::nullopt;
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const QString mimeType = QMimeDatabase().mimeTypeForFile(chosen).name();
    co_return PickedPhoto{file.readAll(), extensionOf(chosen, mimeType)};
}

QString DefaultPhotoPicker::extensionOf(const QString &filePath, const QString &mimeType)
{
    const QString fileName = QFileInfo(filePath).fileName();
    QString extension;
    // The dot is searched only in the file name, so a dotted folder cannot supply an extension:
    // "/a.b/photo" with "image/png" gives "png". A name ending in a dot gives an empty extension,
    // which becomes "jpg" without consulting the media type.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        extension = fileName.mid(dot + 1);
    } else {
        const qsizetype slash = mimeType.lastIndexOf(QLatin1Char('/'));
        if (slash >= 0)
            extension = mimeType.mid(slash + 1);
    }
    return extension.isEmpty() ? QStringLiteral("jpg") : extension;
}
