#pragma once

#include "shared/data/photo_storage.h"

class SupabaseClient;
class StorageBucket;

// PhotoStorage on the backend's bucket "photos". Every path is normalized first, so stored
// values that carry the bucket name in front still reach their file.
class SupabasePhotoStorage : public PhotoStorage
{
public:
    static constexpr int kSignedUrlSeconds = 604800;

    // Without a client, the one held by SupabaseBootstrap is taken at each call.
    explicit SupabasePhotoStorage(SupabaseClient *client = nullptr);

    QCoro::Task<QString> upload(QByteArray bytes, QString contentType, QString path) override;
    QCoro::Task<QString> signedUrl(QString path) override;
    QCoro::Task<void> remove(QString path) override;

    // The bucket's public address of a path; no request. Throws the not-initialized state
    // error before start-up when no client was given.
    QString publicUrl(const QString &path) const;

    // The one instance the widgets use unless given another.
    static SupabasePhotoStorage &shared();

private:
    StorageBucket bucket() const;

    SupabaseClient *m_client;
};
