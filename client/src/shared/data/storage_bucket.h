#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QString>
#include <QStringList>

class SupabaseClient;
struct HttpResponse;

// Objects of one storage bucket. Paths are relative to the bucket ("products/1.jpg").
class StorageBucket
{
public:
    struct UploadOptions
    {
        QString contentType = QStringLiteral("text/plain;charset=UTF-8");
        QString cacheControl = QStringLiteral("3600");
        bool upsert = false;
    };

    struct UploadResult
    {
        QString id;
        QString path;     // as given, cleaned of extra slashes
        QString fullPath; // the service's key: "<bucket>/<path>"
    };

    StorageBucket(SupabaseClient *client, QString bucket);

    QCoro::Task<UploadResult> upload(QString path, QByteArray bytes, UploadOptions options) const;
    QCoro::Task<QByteArray> download(QString path) const;
    // No request: the address of an object of a public bucket.
    QString publicUrl(const QString &path) const;
    // An address anyone may read for expiresIn seconds.
    QCoro::Task<QString> createSignedUrl(QString path, int expiresIn) const;
    // The objects that were removed, as the service describes them.
    QCoro::Task<QJsonArray> remove(QStringList paths) const;

    const QString &bucket() const { return m_bucket; }

private:
    SupabaseClient *m_client;
    QString m_bucket;
};
