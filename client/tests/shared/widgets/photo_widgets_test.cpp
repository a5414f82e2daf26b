/*
 * Tests the photo handling that needs no backend. It covers how PhotoUploader turns any picture
 * into a bounded, upright JPEG, how DefaultPhotoPicker picks an extension, how the product gallery
 * pages by drag and arrow key, and how each photo widget falls back to its placeholder when its
 * path cannot be read. Pictures are built and encoded in memory, and stored JPEGs are measured
 * from their header with QImageReader.
 */
#include "shared/services/default_photo_picker.h"
#include "shared/services/photo_uploader.h"
#include "shared/widgets/photo_field.h"
#include "shared/widgets/product_image_gallery.h"
#include "shared/widgets/product_thumb.h"
#include "shared/widgets/user_avatar.h"
#include "shared/widgets/ui_test_main.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace {

// Encodes image in format. The transformation is written as orientation metadata rather than
// applied to the pixels, which lets a test build a sideways phone picture.
QByteArray encoded(const QImage &image, const char *format,
                   QImageIOHandler::Transformations transformation = QImageIOHandler::TransformationNone)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    writer.write(image);
    return bytes;
}

// Reads only the JPEG's dimensions, which QImageReader can report without decoding the whole
// picture.
QSize storedSize(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "JPG");
    return reader.size();
}

} // namespace

// The photo widgets and the product image preparation, without a backend.
class PhotoWidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void storedJpegIsBoundedAndOriented_data();
    void storedJpegIsBoundedAndOriented();
    void pickedExtension_data();
    void pickedExtension();
    void galleryDotsAndSwipes_data();
    void galleryDotsAndSwipes();
    void unreadablePicturesShowTheirPlaceholders();
};

void PhotoWidgetsTest::storedJpegIsBoundedAndOriented_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("expected");

    QImage wide(3200, 1000, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    QImage small(800, 600, QImage::Format_ARGB32);
    small.fill(Qt::transparent);
    // Stored 2000x1000 but tagged to turn 90 degrees, so it reads as 1000x2000 and scales to
    // 800x1600, with the long side at 1600.
    QImage sideways(2000, 1000, QImage::Format_RGB32);
    sideways.fill(Qt::blue);

    // 3200x1000 has a long side over 1600, so it is halved to 1600x500. 800x600 is within the
    // bound and kept as it is.
    QTest::newRow("wide-png-scaled-to-1600") << encoded(wide, "PNG") << QSize(1600, 500);
    QTest::newRow("small-kept") << encoded(small, "PNG") << QSize(800, 600);
    QTest::newRow("webp-scaled") << encoded(wide, "WEBP") << QSize(1600, 500);
    // A phone picture stored sideways with an orientation tag: the tag is applied before scaling.
    QTest::newRow("rotated-by-its-tag")
        << encoded(sideways, "JPG", QImageIOHandler::TransformationRotate90) << QSize(800, 1600);
    // Bytes that decode as no picture must give an empty result; the invalid QSize marks this row.
    QTest::newRow("not-a-picture") << QByteArray("not a picture at all") << QSize();
}

void PhotoWidgetsTest::storedJpegIsBoundedAndOriented()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, expected);
    const QByteArray jpeg = PhotoUploader::toStoredJpeg(bytes);
    if (!expected.isValid()) {
        QVERIFY(jpeg.isEmpty());
        return;
    }
    // The result must start with the JPEG start-of-image marker whatever the input format was, PNG
    // and WEBP included.
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    QCOMPARE(storedSize(jpeg), expected);
}

void PhotoWidgetsTest::pickedExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mimeType");
    QTest::addColumn<QString>("expected");
    // A known extension in the file name wins and keeps its case. Without a dot in the name
    // itself, a dot in a folder is ignored and the MIME type gives webp. With neither, the result
    // is jpg.
    QTest::newRow("from-name") << "/home/ana/Fotos/loja.PNG" << "image/png" << "PNG";
    QTest::newRow("dotted-folder-no-dot-in-name") << "/home/ana.b/foto" << "image/webp" << "webp";
    QTest::newRow("nothing-known") << "/tmp/foto" << "" << "jpg";
}

void PhotoWidgetsTest::pickedExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, mimeType);
    QFETCH(QString, expected);
    QCOMPARE(DefaultPhotoPicker::extensionOf(path, mimeType), expected);
}

void PhotoWidgetsTest::galleryDotsAndSwipes_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("dots");
    QTest::addColumn<int>("pages");
    // Dots appear only with more than one picture, and an empty gallery still has one page.
    QTest::newRow("none") << QStringList() << false << 1;
    QTest::newRow("one") << QStringList{QStringLiteral("products/1.jpg")} << false << 1;
    QTest::newRow("three") << QStringList{QStringLiteral("products/1.jpg"), QStringLiteral("products/2.jpg"),
                                          QStringLiteral("products/3.jpg")}
                           << true << 3;
}

void PhotoWidgetsTest::galleryDotsAndSwipes()
{
    QFETCH(QStringList, paths);
    QFETCH(bool, dots);
    QFETCH(int, pages);

    ProductImageGallery gallery(paths, 240);
    gallery.resize(360, 240);
    gallery.show();
    QCOMPARE(gallery.dotsVisible(), dots);
    QCOMPARE(gallery.pageCount(), pages);

    // A leftward drag shows the next page; a drag past either end stays there.
    QTest::mousePress(&gallery, Qt::LeftButton, {}, QPoint(300, 120));
    QTest::mouseRelease(&gallery, Qt::LeftButton, {}, QPoint(120, 120));
    // A 180 px drag to the left moves to index 1, or stays at 0 when there is only one page.
    QCOMPARE(gallery.currentIndex(), qMin(1, pages - 1));
    QTest::mousePress(&gallery, Qt::LeftButton, {}, QPoint(100, 120));
    QTest::mouseRelease(&gallery, Qt::LeftButton, {}, QPoint(110, 120));
    // A 10 px drag leaves the page as it was.
    QCOMPARE(gallery.currentIndex(), qMin(1, pages - 1));
    QTest::keyClick(&gallery, Qt::Key_Right);
    QTest::keyClick(&gallery, Qt::Key_Right);
    // Right arrow twice from index 1 reaches the last page and stops there: 2 for three pictures,
    // 0 for one.
    QCOMPARE(gallery.currentIndex(), pages - 1);
    gallery.grab().save(QStringLiteral("/tmp/product_gallery_%1.png").arg(QTest::currentDataTag()));
}

void PhotoWidgetsTest::unreadablePicturesShowTheirPlaceholders()
{
    // No backend is open here: every address fails, and each widget keeps its fallback.
    DefaultPhotoPicker picker;
    QWidget window;
    window.resize(420, 220);
    // The picker is only there because PhotoField needs one; nothing is picked in this test.
    auto *field = new PhotoField(QStringLiteral("o1"), QStringLiteral("customers"), QStringLiteral("Foto"),
                                 QStringLiteral("assets/placeholders/placeholder_cliente.png"), 128,
                                 picker, &window);
    field->move(10, 10);
    field->resize(field->sizeHint());
    field->setPhotoPath(QStringLiteral("o1/customers/missing.jpg"));
    auto *avatar = new UserAvatar(QStringLiteral("o1/profiles/missing.jpg"), 32, QStringLiteral("person"),
                                  {}, &window);
    avatar->move(180, 20);
    auto *withAsset = new UserAvatar(std::nullopt, 32, QStringLiteral("person"),
                                     QStringLiteral("assets/placeholders/placeholder_cliente.png"), &window);
    withAsset->move(260, 20);
    auto *thumb = new ProductThumb(QStringLiteral("products/missing.jpg"), 40, 12, &window);
    thumb->move(180, 120);
    // With no path, the thumb has nothing to load and keeps its placeholder.
    auto *empty = new ProductThumb(std::nullopt, 40, 12, &window);
    empty->move(240, 120);
    window.show();

    QTRY_VERIFY(!field->isResolving());
    QTRY_VERIFY(!avatar->isLoading());
    QVERIFY(field->picture().isNull());
    QVERIFY(avatar->picture().isNull());
    QVERIFY(thumb->picture().isNull());
    // A failed address must not be left in the shared address cache.
    QVERIFY(!UserAvatar::addressCache().contains(QStringLiteral("o1/profiles/missing.jpg")));
    const QImage shot = window.grab().toImage();
    shot.save(QStringLiteral("/tmp/photo_widgets_placeholders.png"));
    // The placeholder picture is drawn, not an empty square.
    QVERIFY(shot.pixelColor(field->geometry().center()) != shot.pixelColor(5, 5));
}

VENDIMO_UI_TEST_MAIN(PhotoWidgetsTest)
#include "photo_widgets_test.moc"
