/*
 * Builds and cleans the bucket-relative paths, file names and content types of photos.
 * photoContentType and makePhotoFilename both go through normalizePhotoExt, so a generated name's
 * extension and its content type agree.
 */
#include "shared/utils/photo_paths.h"

#include <QRandomGenerator>

#include <chrono>

namespace {

qint64 microsecondsSinceEpoch()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

QString normalizePhotoPath(const QString &path)
{
    QString result = path.trimmed();
    qsizetype slashes = 0;
    while (slashes < result.size() && result.at(slashes) == QLatin1Char('/'))
        ++slashes;
    result.remove(0, slashes);
    static const QLatin1String bucketPrefix("photos/");
    // Repeated prefixes all go: "/photos/photos/a.jpg" gives "a.jpg".
    while (result.startsWith(bucketPrefix))
        result.remove(0, bucketPrefix.size());
    return result;
}

QString normalizePhotoExt(const QString &extension)
{
    QString result = extension.trimmed().toLower();
    if (result.startsWith(QLatin1Char('.')))
        result.remove(0, 1);
    if (result == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    if (result == QLatin1String("heif"))
        return QStringLiteral("heic");
    // Anything outside these four, an empty string included, becomes jpg.
    if (result == QLatin1String("jpg") || result == QLatin1String("png")
        || result == QLatin1String("webp") || result == QLatin1String("heic"))
        return result;
    return QStringLiteral("jpg");
}

QString photoContentType(const QString &extension)
{
    const QString normalized = normalizePhotoExt(extension);
    if (normalized == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (normalized == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (normalized == QLatin1String("heic"))
        return QStringLiteral("image/heic");
    return QStringLiteral("image/jpeg");
}

QString makePhotoFilename(const QString &extension)
{
    const qint64 micros = microsecondsSinceEpoch();
    // A value below 2^30, written in base 36 straight after the timestamp with no separator; it
    // tells apart names made in the same microsecond unless the two random values match.
    const quint32 random = QRandomGenerator::system()->bounded(1u << 30);
    return QString::number(micros, 36) + QString::number(random, 36) + QLatin1Char('.')
           + normalizePhotoExt(extension);
}

QString buildPhotoPath(const QString &fileName, const QString &folder, const QString &organizationId)
{
    QString cleanFolder = folder.trimmed();
    // With an empty or all-slash folder the result is "{org}//{file}".
    while (cleanFolder.startsWith(QLatin1Char('/')))
        cleanFolder.remove(0, 1);
    while (cleanFolder.endsWith(QLatin1Char('/')))
        cleanFolder.chop(1);
    return organizationId + QLatin1Char('/') + cleanFolder + QLatin1Char('/') + fileName;
}

QString makeProductImagePath()
{
    const qint64 micros = microsecondsSinceEpoch();
    // The same instant is used twice: whole milliseconds in base 10, then the full microsecond
    // count in base 36.
    return QStringLiteral("products/") + QString::number(micros / 1000) + QLatin1Char('_')
           + QString::number(micros, 36) + QStringLiteral(".jpg");
}
