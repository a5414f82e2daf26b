/*
 * Exercises the photo widgets and the product image uploader against the live photo bucket, signed
 * in as the owner of a freshly created organization. initTestCase signs up through a one-time code
 * and keeps the organization id. Most tests build a PhotoField whose picker hands back a prepared
 * in-memory PNG, so uploads follow the same path as a user choosing a file. Paths are captured
 * from the photoPathChanged signal, and pictures are checked by their decoded size.
 */
#include "shared/widgets/photo_field.h"
#include "shared/widgets/user_avatar.h"

#include "shared/data/storage_bucket.h"
#include "shared/data/supabase_auth_repository.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_photo_storage.h"
#include "shared/data/supabase_session_repository.h"
#include "shared/data/supabase_storage.h"
#include "shared/services/photo_picker.h"
#include "shared/services/photo_uploader.h"
#include "shared/services/remote_image_loader.h"
#include "shared/widgets/snack_bar.h"
#include "shared/widgets/ui_test_main.h"

#include "support/task_runner.h"
#include "support/test_backend_client.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <memory>

using testsupport::runTask;

namespace {

// The real bucket, counting the signed addresses asked for.
class CountingStorage : public PhotoStorage
{
public:
    // Incremented on every signedUrl call before the call is passed to the shared bucket storage.
    int signedUrls = 0;

    QCoro::Task<QString> upload(QByteArray bytes, QString contentType, QString path) override
    {
        return SupabasePhotoStorage::shared().upload(std::move(bytes), std::move(contentType),
                                                     std::move(path));
    }
    QCoro::Task<QString> signedUrl(QString path) override
    {
        ++signedUrls;
        return SupabasePhotoStorage::shared().signedUrl(std::move(path));
    }
    QCoro::Task<void> remove(QString path) override
    {
        return SupabasePhotoStorage::shared().remove(std::move(path));
    }
};

// Hands out the photo the test prepared, as if the user had chosen that file.
class PreparedPicker : public PhotoPicker
{
public:
    std::optional<PickedPhoto> next;

    // Ignores the widget and the source and returns next as it stands; an empty next makes
    // pickAndUpload return no path.
    QCoro::Task<std::optional<PickedPhoto>> pick(QWidget *, PhotoSource) override
    {
        co_return next;
    }
};

// Encodes a solid-colour image as PNG in memory, so tests can upload a picture of known size and
// colour.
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

// Collects the text of every SnackBar below window at any depth, since findChildren searches
// recursively.
QStringList snackMessages(const QWidget &window)
{
    QStringList messages;
    for (const SnackBar *bar : window.findChildren<SnackBar *>())
        messages << bar->message();
    return messages;
}

} // namespace

// The photo widgets and the product image uploader against the real photo bucket, signed in as
// the owner of a new organization.
class PhotoBackendTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void uploadShowsThePictureAndRemovalDeletesTheFile();
    void pictureSizeLimit_data();
    void pictureSizeLimit();
    void onlyTheLatestPathIsShown();
    void productImageIsStoredAsBoundedJpeg();
    void avatarAsksForEachAddressOnce();

private:
    std::unique_ptr<PhotoField> newField();
    QString uploadedPath(PhotoField &field, PickedPhoto photo);

    // Temporary folder for session storage, so this run's sign-in stays separate from other runs.
    QTemporaryDir m_sessions;
    QString m_organizationId;
    PreparedPicker m_picker;
    QWidget m_window;
};

// Signs up a new account, waiting for the one-time code with the time of the request, and creates
// its organization. It keeps the organization id that uploaded customer paths must start with;
// every test runs in this session.
void PhotoBackendTest::initTestCase()
{
    testsupport::useTestBackend();
    runTask(SupabaseBootstrap::initialize(
        testsupport::isolatedOptions(m_sessions.path(), QStringLiteral("photo-field"))));
    SupabaseAuthRepository auth;
    const QString email = testsupport::uniqueEmail(QStringLiteral("photos"));
    const QDateTime requested = QDateTime::currentDateTime();
    runTask(auth.requestOtp(email, true, QJsonObject{{QStringLiteral("new_account"), true}}));
    runTask(auth.verifyOtp(email, testsupport::waitForCode(email, requested)));
    SupabaseSessionRepository sessions;
    runTask(sessions.createOwnOrganization(QStringLiteral("Loja das Fotos"), QStringLiteral("Eva")));
    m_organizationId = runTask(sessions.loadContext()).organizationId();
    QVERIFY(!m_organizationId.isEmpty());
    m_window.resize(480, 400);
    m_window.show();
}

std::unique_ptr<PhotoField> PhotoBackendTest::newField()
{
    // Each field stores under the organization's /customers/ folder, shares the prepared picker
    // and is a child of the shown window, sized to its own hint.
    auto field = std::make_unique<PhotoField>(
        m_organizationId, QStringLiteral("/customers/"), QStringLiteral("Foto"),
        QStringLiteral("assets/placeholders/placeholder_cliente.png"), 128, m_picker, &m_window);
    field->move(20, 20);
    field->resize(field->sizeHint());
    field->show();
    return field;
}

QString PhotoBackendTest::uploadedPath(PhotoField &field, PickedPhoto photo)
{
    // Queues photo as the next pick, runs the gallery upload and returns the path reported by
    // photoPathChanged. It returns an empty string when the signal never fired or reported no
    // path. The connection is dropped before returning, so later signals cannot write into these
    // locals.
    m_picker.next = std::move(photo);
    std::optional<QString> reported;
    bool called = false;
    const auto connection = connect(&field, &PhotoField::photoPathChanged, this,
                                    [&](const std::optional<QString> &path) {
                                        called = true;
                                        reported = path;
                                    });
    runTask(field.chooseFromGallery());
    disconnect(connection);
    return called && reported ? *reported : QString();
}

void PhotoBackendTest::uploadShowsThePictureAndRemovalDeletesTheFile()
{
    auto field = newField();
    // The picker's extension is ".PNG", yet the stored path must end in lower-case ".png".
    const QString path = uploadedPath(*field, {pngOf({300, 200}, QColor(0x1565c0)), QStringLiteral(".PNG")});
    QVERIFY2(path.startsWith(m_organizationId + QStringLiteral("/customers/")), qPrintable(path));
    QVERIFY(path.endsWith(QStringLiteral(".png")));
    QVERIFY(!field->isBusy());

    // The owner saves the path and hands it back; the field then reads it through a signed address.
    field->setPhotoPath(path);
    // setPhotoPath starts resolving at once, before any event is processed. The 10 s wait covers
    // the signed address and the download, after which the picture keeps its uploaded 300x200
    // size.
    QVERIFY(field->isResolving());
    QTRY_VERIFY_WITH_TIMEOUT(!field->isResolving(), 10000);
    QCOMPARE(field->picture().size(), QSize(300, 200));
    field->grab().save(QStringLiteral("/tmp/photo_field_uploaded.png"));

    std::optional<QString> reported = QStringLiteral("unchanged");
    connect(field.get(), &PhotoField::photoPathChanged, this,
            [&](const std::optional<QString> &changed) { reported = changed; });
    // Removing reports an empty path. Afterwards, downloading the old path from the photos bucket
    // throws, so the file itself is gone, and no snack bar appears along the way.
    runTask(field->removePhoto());
    QCOMPARE(reported, std::optional<QString>());
    const StorageBucket bucket = SupabaseBootstrap::client().storage().from(QStringLiteral("photos"));
    QVERIFY_THROWS_EXCEPTION(std::exception, runTask(bucket.download(path)));
    QVERIFY(snackMessages(m_window).isEmpty());
}

void PhotoBackendTest::pictureSizeLimit_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("accepted");
    // 5242880 bytes is exactly 5 MiB, the largest size accepted; one byte more is refused with a
    // snack bar message.
    QTest::newRow("exactly-5-MiB") << qsizetype(5242880) << true;
    QTest::newRow("one-byte-more") << qsizetype(5242881) << false;
}

void PhotoBackendTest::pictureSizeLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, accepted);
    // Deletes snack bars left by earlier rows, so only this row's message is counted.
    for (SnackBar *bar : m_window.findChildren<SnackBar *>())
        delete bar;

    auto field = newField();
    QByteArray bytes = pngOf({64, 64}, Qt::red);
    // Pads the PNG with zero bytes up to exactly size: a PNG of n bytes gets size - n more.
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    const QString path = uploadedPath(*field, {bytes, QStringLiteral("png")});

    QCOMPARE(!path.isEmpty(), accepted);
    QCOMPARE(snackMessages(m_window).contains(QStringLiteral("Imagem muito grande (máx. 5 MB).")),
             !accepted);
    QVERIFY(!field->isBusy());
    // Only an accepted row left a file in the bucket to remove.
    if (accepted)
        runTask(SupabasePhotoStorage::shared().remove(path));
}

void PhotoBackendTest::onlyTheLatestPathIsShown()
{
    auto field = newField();
    const QString first = uploadedPath(*field, {pngOf({40, 40}, Qt::green), QStringLiteral("png")});
    const QString second = uploadedPath(*field, {pngOf({80, 60}, Qt::blue), QStringLiteral("png")});
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    // The second path arrives while the first one's address is still being fetched.
    field->setPhotoPath(first);
    // Set right after the first, while the first path's address request is still out; only the
    // picture for this later path may stay shown.
    field->setPhotoPath(second);
    QTRY_VERIFY_WITH_TIMEOUT(!field->isResolving(), 10000);
    QCOMPARE(field->picture().size(), QSize(80, 60));
    // Late answers of the first path change nothing.
    QTest::qWait(300);
    // Checked again after 300 ms, so a late answer for the first path has had time to arrive.
    QCOMPARE(field->picture().size(), QSize(80, 60));
}

void PhotoBackendTest::productImageIsStoredAsBoundedJpeg()
{
    // Uses the uploader directly with the prepared picker. The 2400x1200 picture is stored scaled
    // to 1600x800, keeping its 2:1 ratio.
    PhotoUploader uploader(m_picker, SupabasePhotoStorage::shared());
    m_picker.next = PickedPhoto{pngOf({2400, 1200}, Qt::darkCyan), QStringLiteral("png")};
    const std::optional<QString> path = runTask(uploader.pickAndUpload(&m_window, PhotoSource::Gallery));
    QVERIFY(path);
    QVERIFY2(path->startsWith(QStringLiteral("products/")) && path->endsWith(QStringLiteral(".jpg")),
             qPrintable(*path));
    // Product pictures are read by anyone through the public address.
    const QImage stored = runTask(RemoteImageLoader::load(PhotoUploader::publicUrl(*path)));
    QCOMPARE(stored.size(), QSize(1600, 800));
    // The bucket name in front of a stored value reaches the same file.
    QCOMPARE(PhotoUploader::publicUrl(QStringLiteral("/photos/") + *path), PhotoUploader::publicUrl(*path));

    // With nothing queued, the picker returns no photo and pickAndUpload returns no path.
    m_picker.next.reset();
    QCOMPARE(runTask(uploader.pickAndUpload(&m_window, PhotoSource::Gallery)), std::optional<QString>());
    runTask(SupabasePhotoStorage::shared().remove(*path));
}

void PhotoBackendTest::avatarAsksForEachAddressOnce()
{
    auto field = newField();
    const QString path = uploadedPath(*field, {pngOf({50, 50}, Qt::magenta), QStringLiteral("png")});
    QVERIFY(!path.isEmpty());

    // The avatars read through CountingStorage, so storage.signedUrls counts real address requests
    // across both parts of the test.
    CountingStorage storage;
    UserAvatar first(std::nullopt, 16, QStringLiteral("person"));
    first.setStorage(&storage);
    // The leading space is trimmed: the address cache is then keyed by the bare path.
    first.setPhotoPath(QStringLiteral(" ") + path);
    QTRY_VERIFY_WITH_TIMEOUT(!first.isLoading(), 10000);
    QCOMPARE(first.picture().size(), QSize(50, 50));
    QVERIFY(UserAvatar::addressCache().contains(path));

    // Another avatar of the same person, later in the run, reuses the address.
    UserAvatar second(std::nullopt, 20, QStringLiteral("person"));
    second.setStorage(&storage);
    second.setPhotoPath(path);
    QTRY_VERIFY_WITH_TIMEOUT(!second.isLoading(), 10000);
    QCOMPARE(second.picture().size(), QSize(50, 50));
    // The second avatar found the address in the cache, so the count is still 1.
    QCOMPARE(storage.signedUrls, 1);

    // Two avatars shown at once (the shell's rail and app bar) share one download.
    UserAvatar::addressCache().clear();
    UserAvatar rail(std::nullopt, 16, QStringLiteral("person"));
    UserAvatar bar(std::nullopt, 16, QStringLiteral("person"));
    rail.setStorage(&storage);
    bar.setStorage(&storage);
    // Both paths are set before the event loop runs, and clearing the cache above forces a new
    // request; the two avatars together add only one, for a total of 2.
    rail.setPhotoPath(path);
    bar.setPhotoPath(path);
    QTRY_VERIFY_WITH_TIMEOUT(!rail.isLoading() && !bar.isLoading(), 10000);
    QCOMPARE(rail.picture().size(), QSize(50, 50));
    QCOMPARE(bar.picture().size(), QSize(50, 50));
    QCOMPARE(storage.signedUrls, 2);
    runTask(SupabasePhotoStorage::shared().remove(path));
}

VENDIMO_UI_TEST_MAIN(PhotoBackendTest)
#include "photo_backend_test.moc"
