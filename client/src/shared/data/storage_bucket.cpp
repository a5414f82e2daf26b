/*
 * Sends object storage requests for one bucket through the client's transport. Upload, download,
 * signed URLs and deletion each build an HttpRequest whose URL holds the encoded bucket and object
 * path, while publicUrl() only builds a string. sendStorage() puts the client's own headers before
 * each request's headers and turns any unsuccessful answer into a BackendError from
 * storageError(). jsonOf() then parses the answer body, or throws when it is not JSON.
 */
#include "shared/data/storage_bucket.h"

#include "shared/data/supabase_client.h"
#include "shared/data/wire_format.h"
#include "shared/errors/backend_error.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A body that is not a JSON object gives a bare error: status 404 yields message "HTTP 404" and
// code "404".
BackendError storageError(const HttpResponse &response)
{
    const std::optional<QJsonValue> body = wire::parseJson(response.body);
    if (!body || !body->isObject())
        return BackendError(QStringLiteral("HTTP %1").arg(response.status),
                            QString::number(response.status), response.status);
    // The message comes from the fields tried by wire::firstString, else from a nested
    // error.message.
    QString message = wire::firstString(*body, {"msg", "message", "error_description", "error"});
    if (message.isEmpty())
        message = body->toObject().value(QLatin1String("error")).toObject()
                      .value(QLatin1String("message")).toString();
    const QJsonObject fields = body->toObject();
    // The code is statusCode, then code, then the HTTP status; toVariant() lets a numeric field
    // such as 400 become the text "400".
    QString code = fields.value(QLatin1String("statusCode")).toVariant().toString();
    if (code.isEmpty())
        code = fields.value(QLatin1String("code")).toVariant().toString();
    if (code.isEmpty())
        code = QString::number(response.status);
    return BackendError(message, code, response.status);
}

QCoro::Task<HttpResponse> sendStorage(SupabaseClient *client, HttpRequest request)
{
    // The client's headers are awaited and go first; the request's own headers follow them.
    QList<QPair<QByteArray, QByteArray>> headers = co_await client->requestHeaders();
    headers.append(request.headers);
    request.headers = headers;
    HttpResponse response = co_await client->transport().send(request);
    // Only successful answers come back to the caller; any other answer throws.
    if (!response.isSuccess())
        throw storageError(response);
    co_return response;
}

QJsonValue jsonOf(const HttpResponse &response)
{
    const std::optional<QJsonValue> json = wire::parseJson(response.body);
    // A body that wire::parseJson rejects throws; any JSON, object or array, is returned.
    if (!json)
        throw BackendError(QStringLiteral("unexpected storage answer"), QString::number(response.status),
                           response.status);
    return *json;
}

} // namespace

StorageBucket::StorageBucket(SupabaseClient *client, QString bucket)
    : m_client(client)
    , m_bucket(std::move(bucket))
{}

QCoro::Task<StorageBucket::UploadResult> StorageBucket::upload(QString path, QByteArray bytes,
                                                               UploadOptions options) const
{
    // The cleaned path is both sent and returned in UploadResult, so callers see the path that was
    // stored.
    const QString cleaned = wire::cleanObjectPath(path);
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = m_client->endpoint(QStringLiteral("storage/v1/object/")
                                     + QString::fromLatin1(wire::encodePathSegment(m_bucket)
                                                           + '/' + wire::encodeObjectPath(cleaned)));
    // x-upsert is always sent, as true or false; cacheControl "3600" sends `max-age=3600`.
    request.headers = {
        {QByteArrayLiteral("x-upsert"), options.upsert ? QByteArrayLiteral("true") : QByteArrayLiteral("false")},
        {QByteArrayLiteral("cache-control"), QByteArrayLiteral("max-age=") + options.cacheControl.toUtf8()},
        {QByteArrayLiteral("content-type"), options.contentType.toUtf8()},
    };
    request.body = bytes;
    const HttpResponse response = co_await sendStorage(m_client, request);
    const QJsonObject body = jsonOf(response).toObject();
    // A missing Id or Key in the answer yields an empty string.
    co_return UploadResult{body.value(QLatin1String("Id")).toString(), cleaned,
                           body.value(QLatin1String("Key")).toString()};
}

QCoro::Task<QByteArray> StorageBucket::download(QString path) const
{
    HttpRequest request;
    // Unlike upload(), the path is encoded as given, without cleanObjectPath().
    request.url = m_client->endpoint(QStringLiteral("storage/v1/object/")
                                     + QString::fromLatin1(wire::encodePathSegment(m_bucket) + '/'
                                                           + wire::encodeObjectPath(path)));
    const HttpResponse response = co_await sendStorage(m_client, request);
    co_return response.body;
}

QString StorageBucket::publicUrl(const QString &path) const
{
    // Built locally with no request; the whole URL is encoded in one pass by wire::encodeUri
    // rather than segment by segment.
    return wire::encodeUri(m_client->baseUrl() + QStringLiteral("storage/v1/object/public/")
                           + m_bucket + QLatin1Char('/') + wire::cleanObjectPath(path));
}

QCoro::Task<QString> StorageBucket::createSignedUrl(QString path, int expiresIn) const
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = m_client->endpoint(QStringLiteral("storage/v1/object/sign/")
                                     + QString::fromLatin1(wire::encodePathSegment(m_bucket) + '/'
                                                           + wire::encodeObjectPath(path)));
    request.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    // The body carries only the lifetime, e.g. {"expiresIn":60}.
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("expiresIn"), expiresIn}})
                       .toJson(QJsonDocument::Compact);
    // The base address is read before the request is sent and is the one used for the result.
    const QString base = m_client->baseUrl();
    const HttpResponse response = co_await sendStorage(m_client, request);
    // The service answers with an unencoded path relative to storage/v1.
    const QString signedPath = jsonOf(response).toObject().value(QLatin1String("signedURL")).toString();
    // A signedURL of "/object/sign/docs/a b.pdf" becomes base + "storage/v1/object/sign/docs/a
    // b.pdf", which is then encoded as a whole.
    co_return wire::encodeUri(base + QStringLiteral("storage/v1") + signedPath);
}

QCoro::Task<QJsonArray> StorageBucket::remove(QStringList paths) const
{
    HttpRequest request;
    request.method = QByteArrayLiteral("DELETE");
    request.url = m_client->endpoint(QStringLiteral("storage/v1/object/")
                                     + QString::fromLatin1(wire::encodePathSegment(m_bucket)));
    request.headers = {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    // All paths go in one DELETE on the bucket URL as a "prefixes" array, and the answer's array
    // is returned as parsed.
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("prefixes"),
                                              QJsonArray::fromStringList(paths)}})
                       .toJson(QJsonDocument::Compact);
    const HttpResponse response = co_await sendStorage(m_client, request);
    co_return jsonOf(response).toArray();
}
