#include "shared/data/supabase_photo_storage.h"

#include "shared/data/storage_bucket.h"
#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_client.h"
#include "shared/data/supabase_storage.h"
#include "shared/utils/photo_paths.h"

#include <QStringList>

namespace {

// Outside the coroutine: GCC 12 cannot place the options' string literals in a coroutine frame.
StorageBucket::UploadOptions uploadOptions(QString contentType)
{
    StorageBucket::UploadOptions options;
    options.contentType = std::move(contentType);
    options.cacheControl = QStringLiteral("3600");
    options.upsert = false;
    return options;
}

} // namespace

SupabasePhotoStorage::SupabasePhotoStorage(SupabaseClient *client)
    : m_client(client)
{}

SupabasePhotoStorage &SupabasePhotoStorage::shared()
{
    // Holds no state: it reaches the backend through SupabaseBootstrap at each call.
    static SupabasePhotoStorage storage;
    return storage;
}

StorageBucket SupabasePhotoStorage::bucket() const
{
    SupabaseClient &client = m_client ? *m_client : SupabaseBootstrap::client();
    return client.storage().from(QStringLiteral("photos"));
}

QCoro::Task<QString> SupabasePhotoStorage::upload(QByteArray bytes, QString contentType, QString path)
{
    const StorageBucket target = bucket();
    const StorageBucket::UploadOptions options = uploadOptions(std::move(contentType));
    const StorageBucket::UploadResult result =
        co_await target.upload(normalizePhotoPath(path), std::move(bytes), options);
    // The service's key carries the bucket name in front; normalizing leaves the stored path.
    co_return normalizePhotoPath(result.fullPath.isEmpty() ? result.path : result.fullPath);
}

QCoro::Task<QString> SupabasePhotoStorage::signedUrl(QString path)
{
    const StorageBucket target = bucket();
    co_return co_await target.createSignedUrl(normalizePhotoPath(path), kSignedUrlSeconds);
}

QCoro::Task<void> SupabasePhotoStorage::remove(QString path)
{
    const StorageBucket target = bucket();
    // Built apart: GCC 12 cannot keep an initializer list's array inside a co_await.
    QStringList paths;
    paths.append(normalizePhotoPath(path));
    co_await target.remove(std::move(paths));
}

QString SupabasePhotoStorage::publicUrl(const QString &path) const
{
    return bucket().publicUrl(normalizePhotoPath(path));
}
