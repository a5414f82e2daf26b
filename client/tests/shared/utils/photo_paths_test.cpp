/*
 * Table tests for the photo path helpers. normalizePhotoPath reduces a stored path to the key
 * inside the bucket. normalizePhotoExt and photoContentType map a raw extension to the one saved
 * and to its MIME type. buildPhotoPath joins organization, folder and file name. The last slot
 * checks the shape and uniqueness of generated file names, and that a product image path encodes
 * one instant twice.
 */
#include "shared/utils/photo_paths.h"

#include "support/test_main.h"

#include <QCoreApplication>
#include <QRegularExpression>

// The photo path functions as tables: what records store must reach the same bucket object.
class PhotoPathsTest : public QObject
{
    Q_OBJECT

private slots:
    void normalizePhotoPath_data();
    void normalizePhotoPath();
    void extensionAndContentType_data();
    void extensionAndContentType();
    void buildPhotoPath_data();
    void buildPhotoPath();
    void generatedNamesAreDistinctAndShaped();
};

void PhotoPathsTest::normalizePhotoPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    // Surrounding slashes and each leading "photos/" segment are removed, two in this row.
    QTest::newRow("slash-and-bucket-twice") << "/photos/photos/org/a.jpg" << "org/a.jpg";
    // A "photos" segment that doesn't lead the path is part of the key and stays.
    QTest::newRow("bucket-inside-kept") << "org/photos/a.jpg" << "org/photos/a.jpg";
    QTest::newRow("spaces-and-slashes") << "  //org/b.png " << "org/b.png";
    QTest::newRow("already-relative") << "products/1_x.jpg" << "products/1_x.jpg";
    // Only "photos" followed by a slash is stripped, so "photosx" remains a folder name.
    QTest::newRow("bucket-name-without-slash-kept") << "photosx/a.jpg" << "photosx/a.jpg";
    QTest::newRow("empty") << "" << "";
}

void PhotoPathsTest::normalizePhotoPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(::normalizePhotoPath(path), expected);
}

void PhotoPathsTest::extensionAndContentType_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("contentType");
    // Case, one leading dot and surrounding spaces are removed, and jpeg is saved as jpg.
    QTest::newRow("dotted-upper-jpeg") << ".JPEG" << "jpg" << "image/jpeg";
    // heif is saved as heic, with the matching MIME type.
    QTest::newRow("heif") << "HEIF" << "heic" << "image/heic";
    // gif, bmp and an empty extension all fall back to jpg and image/jpeg.
    QTest::newRow("gif-unknown") << "gif" << "jpg" << "image/jpeg";
    QTest::newRow("empty") << "" << "jpg" << "image/jpeg";
    QTest::newRow("webp") << "webp" << "webp" << "image/webp";
    QTest::newRow("png-spaced") << " png " << "png" << "image/png";
    QTest::newRow("bmp") << "bmp" << "jpg" << "image/jpeg";
    // Only one leading dot is removed, so ".png" is not recognized and falls back to jpg.
    QTest::newRow("two-dots-only-one-removed") << "..png" << "jpg" << "image/jpeg";
}

void PhotoPathsTest::extensionAndContentType()
{
    QFETCH(QString, extension);
    QFETCH(QString, normalized);
    QFETCH(QString, contentType);
    QCOMPARE(normalizePhotoExt(extension), normalized);
    QCOMPARE(photoContentType(extension), contentType);
}

void PhotoPathsTest::buildPhotoPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    // Slashes and spaces around the folder are trimmed, so no empty segment appears between
    // organization and file name.
    QTest::newRow("slashes-around-folder") << "/suppliers/" << "o1/suppliers/k3.png";
    QTest::newRow("plain-folder") << "profiles" << "o1/profiles/k3.png";
    QTest::newRow("spaces-and-double-slashes") << " //brand// " << "o1/brand/k3.png";
}

void PhotoPathsTest::buildPhotoPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(::buildPhotoPath(QStringLiteral("k3.png"), folder, QStringLiteral("o1")), expected);
}

void PhotoPathsTest::generatedNamesAreDistinctAndShaped()
{
    static const QRegularExpression photoName(QStringLiteral("^[0-9a-z]+\\.png$"));
    static const QRegularExpression productPath(QStringLiteral("^products/(\\d+)_([0-9a-z]+)\\.jpg$"));
    QSet<QString> names;
    for (int i = 0; i < 50; ++i) {
        // The ".PNG" argument must produce a lowercase png suffix for the pattern to match.
        const QString name = makePhotoFilename(QStringLiteral(".PNG"));
        QVERIFY2(photoName.match(name).hasMatch(), qPrintable(name));
        names.insert(name);
    }
    // The set holds fifty entries only if all fifty generated names differ.
    QCOMPARE(names.size(), 50);

    const QRegularExpressionMatch match = productPath.match(makeProductImagePath());
    QVERIFY(match.hasMatch());
    // Both parts tell the same instant: milliseconds, then microseconds in base 36.
    bool ok = false;
    // Base 36 turns the name part back into microseconds; dividing by 1000 must give the
    // millisecond prefix.
    const qint64 micros = match.captured(2).toLongLong(&ok, 36);
    QVERIFY(ok);
    QCOMPARE(micros / 1000, match.captured(1).toLongLong());
}

VENDIMO_TEST_MAIN(PhotoPathsTest, QCoreApplication)
#include "photo_paths_test.moc"
