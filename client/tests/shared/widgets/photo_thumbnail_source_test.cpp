/*
 * Checks that an ItemList given a PhotoThumbnailSource paints a stored product picture in a row's
 * leading slot, and that a row whose picture cannot be read keeps showing its icon. initTestCase
 * signs up a new account and creates its organization, so the test runs signed in as an
 * organization owner. The test uploads a red PNG through PhotoUploader, lists it beside a copy
 * pointing at a path with no file, and samples viewport pixels.
 */
#include "shared/widgets/item_list.h"
#include "shared/widgets/list_item_delegate.h"
#include "shared/widgets/list_item_model.h"
#include "shared/widgets/photo_thumbnail_source.h"
#include "shared/widgets/thumbnail_cache.h"

#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_photo_storage.h"
#include "shared/data/supabase_session_repository.h"
#include "shared/services/photo_picker.h"
#include "shared/services/photo_uploader.h"
#include "shared/widgets/ui_test_main.h"

#include "support/task_runner.h"
#include "support/test_backend_client.h"

#include <QBuffer>
#include <QListView>
#include <QTemporaryDir>

using testsupport::runTask;

namespace {

// Hands out the picture the test prepared, as if the user had chosen that file.
class PreparedPicker : public PhotoPicker
{
public:
    std::optional<PickedPhoto> next;

    QCoro::Task<std::optional<PickedPhoto>> pick(QWidget *, PhotoSource) override
    {
        co_return next;
    }
};

QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// The long list's pictures read from the real photo bucket by the program's own source.
class PhotoThumbnailSourceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void storedPictureIsPaintedAndAMissingOneKeepsTheIcon();

private:
    QTemporaryDir m_sessions;
};

void PhotoThumbnailSourceTest::initTestCase()
{
    testsupport::useTestBackend();
    runTask(SupabaseBootstrap::initialize(
        testsupport::isolatedOptions(m_sessions.path(), QStringLiteral("list-pictures"))));
    SupabaseAuthRepository auth;
    const QString email = testsupport::uniqueEmail(QStringLiteral("list-pictures"));
    const QDateTime requested = QDateTime::currentDateTime();
    runTask(auth.requestOtp(email, true, QJsonObject{{QStringLiteral("new_account"), true}}));
    runTask(auth.verifyOtp(email, testsupport::waitForCode(email, requested)));
    SupabaseSessionRepository sessions;
    runTask(sessions.createOwnOrganization(QStringLiteral("Loja da Lista"), QStringLiteral("Ivo")));
}

void PhotoThumbnailSourceTest::storedPictureIsPaintedAndAMissingOneKeepsTheIcon()
{
    PreparedPicker picker;
    picker.next = PickedPhoto{pngOf({120, 80}, QColor(0xd03030)), QStringLiteral("png")};
    PhotoUploader uploader(picker, SupabasePhotoStorage::shared());
    QWidget window;
    const std::optional<QString> stored
        = runTask(uploader.pickAndUpload(&window, PhotoSource::Gallery));
    QVERIFY(stored);
    // A path in the product folder with no stored file behind it; the thumbnails cache must record
    // it as failed.
    const QString missing = QStringLiteral("products/00000000-0000-0000-0000-000000000000.jpg");

    ItemList list;
    PhotoThumbnailSource source;
    list.setThumbnailSource(&source);
    ListItem product;
    product.id = 1;
    product.title = QStringLiteral("Tomate italiano");
    product.iconName = QStringLiteral("inventory_2");
    product.picturePath = *stored;
    // Copies product so the second row differs only in id and picture path, and any difference in
    // its pixels comes from the picture.
    ListItem without = product;
    without.id = 2;
    without.picturePath = missing;
    list.setItems({product, without});
    list.resize(400, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Picks the centre of a row's leading slot: 16 px in from the row's left edge plus half the
    // delegate's leading size, at the row's vertical centre.
    const auto centreOf = [&list](int row) {
        const QRect rect = list.view()->visualRect(list.model()->index(row));
        return QPoint(rect.left() + 16 + list.delegate()->leadingSize() / 2, rect.center().y());
    };
    // Grabs the viewport on each call, so every call sees what is painted now and QTRY can wait
    // for the picture.
    const auto pixel = [&list](const QPoint &point) {
        return list.view()->viewport()->grab().toImage().pixelColor(point);
    };
    // The pixel turns red only once the stored picture has been fetched and painted; 10 s covers
    // the network round trip.
    QTRY_COMPARE_WITH_TIMEOUT(pixel(centreOf(0)), QColor(0xd03030), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(list.thumbnails()->hasFailed(missing), 10000);
    // Checked after the failure is recorded, so the row has settled on its icon rather than the
    // picture.
    QVERIFY(pixel(centreOf(1)) != QColor(0xd03030));
    runTask(SupabasePhotoStorage::shared().remove(*stored));
}

VENDIMO_UI_TEST_MAIN(PhotoThumbnailSourceTest)
#include "photo_thumbnail_source_test.moc"
