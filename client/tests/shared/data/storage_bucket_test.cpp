/*
 * Integration test of the storage bucket API against the live backend. initTestCase uses SQL to
 * create a public bucket with anon read, insert and delete policies, then builds and initializes a
 * client whose sessions live in a temporary directory. The single test uploads an object under a
 * messy path and checks how that path is normalised. It then checks that a second upload is
 * refused, and that the bytes come back through the API, through the public URL and through a
 * signed URL fetched with a plain network manager. Finally it removes the object and expects
 * downloads to fail.
 */
#include "shared/data/storage_bucket.h"
#include "shared/data/supabase_client.h"
#include "shared/data/supabase_storage.h"

#include "shared/errors/backend_error.h"

#include "support/task_runner.h"
#include "support/test_backend_client.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <memory>

using testsupport::runTask;

namespace {

// Must match the bucket id that the SQL in initTestCase creates and grants policies on.
const QString kBucket = QStringLiteral("client-test");

// Plain download of an address, the way a picture or PDF writer fetches it.
QCoro::Task<QPair<int, QByteArray>> fetch(QNetworkAccessManager *network, QString address)
{
    // fromEncoded treats the address as already percent-encoded, so the URL produced by the bucket
    // is requested exactly as given, without a second round of encoding.
    QNetworkReply *reply = network->get(QNetworkRequest(QUrl::fromEncoded(address.toUtf8())));
    // Suspends until the reply finishes. Status and body are read afterwards; deleteLater only
    // deletes once control returns to the event loop, so reading after it is fine.
    co_await reply;
    reply->deleteLater();
    co_return qMakePair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                        reply->readAll());
}

} // namespace

// The storage bucket calls against the real server, on a public bucket of this test's own.
class StorageBucketTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void uploadedObjectIsReachableUntilRemoved();

private:
    std::unique_ptr<SupabaseClient> m_client;
    QTemporaryDir m_sessions;
};

void StorageBucketTest::initTestCase()
{
    testsupport::useTestBackend();
    // The on-conflict insert and the drop-if-exists policies make this setup repeatable on a
    // server where an earlier run already created them.
    vendimo::test::sql(R"sql(
        insert into storage.buckets (id, name, public) values ('client-test', 'client-test', true)
            on conflict (id) do nothing;
        drop policy if exists client_test_objects_read on storage.objects;
        drop policy if exists client_test_objects_write on storage.objects;
        drop policy if exists client_test_objects_delete on storage.objects;
        create policy client_test_objects_read on storage.objects for select to anon
            using (bucket_id = 'client-test');
        create policy client_test_objects_write on storage.objects for insert to anon
            with check (bucket_id = 'client-test');
        create policy client_test_objects_delete on storage.objects for delete to anon
            using (bucket_id = 'client-test');
    )sql");
    // The "storage" key and the temporary directory keep this client's session away from other
    // tests.
    m_client = std::make_unique<SupabaseClient>(
        testsupport::backendUrl(), testsupport::backendAnonKey(),
        testsupport::isolatedOptions(m_sessions.path(), QStringLiteral("storage")));
    runTask(m_client->initialize());
}

void StorageBucketTest::uploadedObjectIsReachableUntilRemoved()
{
    const StorageBucket bucket = m_client->storage().from(kBucket);
    // Has a leading and trailing slash, a double slash, spaces and non-ASCII letters. The random
    // eight-character suffix keeps runs from colliding, which matters because overwriting is
    // refused.
    const QString path = QStringLiteral("/dir//foto de ação %1.jpg/")
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    // The expected server path drops the first and last character and collapses "//". For example,
    // "/dir//foto de ação ab12cd34.jpg/" becomes "dir/foto de ação ab12cd34.jpg".
    const QString cleaned = path.mid(1, path.size() - 2).replace(QStringLiteral("//"), QStringLiteral("/"));
    // Twenty-seven bytes with high bytes in front; only the declared content type says image, and
    // the explicit length keeps all the bytes.
    const QByteArray bytes("\xFF\xD8\xFF\xE0 not really a picture", 27);

    StorageBucket::UploadOptions options;
    options.contentType = QStringLiteral("image/jpeg");
    const StorageBucket::UploadResult uploaded = runTask(bucket.upload(path, bytes, options));
    QCOMPARE(uploaded.path, cleaned);
    // fullPath is the cleaned path prefixed with the bucket name and a slash.
    QCOMPARE(uploaded.fullPath, kBucket + QLatin1Char('/') + cleaned);

    // No overwrite unless asked.
    QVERIFY_THROWS_EXCEPTION(BackendError, runTask(bucket.upload(cleaned, bytes, options)));

    QCOMPARE(runTask(bucket.download(cleaned)), bytes);
    QNetworkAccessManager network;
    const QString publicUrl = bucket.publicUrl(cleaned);
    // The public URL must percent-encode the spaces and the accented letters as UTF-8.
    QVERIFY2(publicUrl.contains(QStringLiteral("/storage/v1/object/public/client-test/dir/foto%20de%20a%C3%A7%C3%A3o")),
             qPrintable(publicUrl));
    const auto publicAnswer = runTask(fetch(&network, publicUrl));
    QCOMPARE(publicAnswer.first, 200);
    QCOMPARE(publicAnswer.second, bytes);

    // A validity of 604800 seconds, which is seven days; the returned address carries its access
    // token as a query parameter.
    const QString signedUrl = runTask(bucket.createSignedUrl(cleaned, 604800));
    QVERIFY2(signedUrl.contains(QStringLiteral("token=")), qPrintable(signedUrl));
    const auto signedAnswer = runTask(fetch(&network, signedUrl));
    QCOMPARE(signedAnswer.first, 200);
    QCOMPARE(signedAnswer.second, bytes);

    // remove takes a list of paths and answers with a JSON array, here one entry for the one path.
    const QJsonArray removed = runTask(bucket.remove({cleaned}));
    QCOMPARE(removed.size(), 1);
    // Once the object is removed, the API download throws BackendError.
    QVERIFY_THROWS_EXCEPTION(BackendError, runTask(bucket.download(cleaned)));
}

VENDIMO_TEST_MAIN(StorageBucketTest, QCoreApplication)
#include "storage_bucket_test.moc"
