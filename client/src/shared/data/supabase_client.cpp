/*
 * Implements the backend client. The constructor ensures the base address ends in "/", derives a
 * per-host session storage key when none is given, and builds the transport and auth helper on one
 * network manager. Table and procedure calls go through `executeRest`: it resolves the address
 * with `endpoint`, awaits `requestHeaders` for the key and bearer token from the auth helper, and
 * sends the request through the transport. It returns a `PostgrestResponse`, or throws the
 * `BackendError` built by `restError`. `rpc` is a POST wrapper over `executeRest`.
 */
#include "shared/data/supabase_client.h"

#include "shared/data/supabase_auth.h"
#include "shared/data/supabase_storage.h"
#include "shared/data/wire_format.h"
#include "shared/errors/backend_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>

namespace {

const QByteArray kClientInfo = QByteArrayLiteral("vendimo-desktop/0.1.0");

std::optional<qint64> countFromContentRange(const QByteArray &contentRange)
{
    const qsizetype slash = contentRange.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 total = contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(total) : std::nullopt;
}

// The key is a fixed prefix plus the address's host, so each backend host keeps its own stored
// session. An address that parses without a host gets "local" in its place.
QString defaultStorageKey(const QString &url)
{
    const QString host = QUrl(url).host();
    return QStringLiteral("vendimo-auth-") + (host.isEmpty() ? QStringLiteral("local") : host);
}

} // namespace

SupabaseClient::SupabaseClient(const QString &url, const QString &anonKey,
                               SupabaseClientOptions options, QObject *parent)
    : QObject(parent)
    , m_baseUrl(url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/'))
    , m_anonKey(anonKey)
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this))
    , m_transport(m_network, m_options.transferTimeout)
    , m_auth(nullptr)
{
    // Derived after the options were moved into the member, so `m_options` holds the final key
    // from here on.
    if (m_options.storageKey.isEmpty())
        m_options.storageKey = defaultStorageKey(url);
    // Built last, once the options and transport exist, because it is handed this client.
    m_auth = new SupabaseAuth(this, this);
}

SupabaseClient::~SupabaseClient() = default;

QCoro::Task<void> SupabaseClient::initialize()
{
    return m_auth->initialize();
}

PostgrestQuery SupabaseClient::from(const QString &table)
{
    return PostgrestQuery(table, this);
}

SupabaseStorage SupabaseClient::storage()
{
    return SupabaseStorage(this);
}

QUrl SupabaseClient::endpoint(const QString &relativePath, const QByteArray &encodedQuery) const
{
    QByteArray address = QUrl(m_baseUrl).toEncoded() + relativePath.toUtf8();
    if (!encodedQuery.isEmpty())
        address += '?' + encodedQuery;
    return QUrl::fromEncoded(address, QUrl::StrictMode);
}

QCoro::Task<QList<QPair<QByteArray, QByteArray>>> SupabaseClient::requestHeaders()
{
    const QByteArray key = m_anonKey.toUtf8();
    // The token is awaited on every request, so a session renewed by the auth helper is used by
    // the very next call.
    const QString token = co_await m_auth->accessTokenForRequest();
    co_return QList<QPair<QByteArray, QByteArray>>{
        {QByteArrayLiteral("apikey"), key},
        {QByteArrayLiteral("X-Client-Info"), kClientInfo},
        {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()},
    };
}

QCoro::Task<PostgrestResponse> SupabaseClient::executeRest(PostgrestRequest request)
{
    HttpRequest http;
    http.method = request.method;
    http.url = endpoint(request.path, request.query);
    http.headers = co_await requestHeaders();
    // Request-specific headers go after the standard ones, so both sets are sent.
    http.headers.append(request.headers);
    http.body = request.body;
    const HttpResponse response = co_await m_transport.send(http);

    // A non-2xx answer throws before the body is read as data.
    if (!response.isSuccess())
        throw restError(response);

    PostgrestResponse result;
    result.status = response.status;
    // An empty or all-whitespace body, as with 204 No Content, leaves `data` as the default JSON
    // value. A body that is not JSON throws a `BackendError` whose message is the raw text and
    // whose code is empty.
    if (!response.body.trimmed().isEmpty()) {
        const std::optional<QJsonValue> data = wire::parseJson(response.body);
        if (!data)
            throw BackendError(QString::fromUtf8(response.body), QString(), response.status);
        result.data = *data;
    }
    // The header is read only when the request asked for a count; otherwise `count` stays empty.
    if (request.countRequested)
        result.count = countFromContentRange(response.header("Content-Range"));
    co_return result;
}

QCoro::Task<QJsonValue> SupabaseClient::rpc(QString name, QJsonObject params)
{
    PostgrestRequest request;
    request.method = QByteArrayLiteral("POST");
    // The name is encoded as one path segment, so a "/" in it becomes "%2F" and cannot reach
    // another path.
    request.path = QStringLiteral("rest/v1/rpc/") + QString::fromLatin1(wire::encodePathSegment(name));
    request.headers = {
        {QByteArrayLiteral("Content-Profile"), QByteArrayLiteral("public")},
        {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")},
    };
    // Empty params are sent as "{}".
    request.body = QJsonDocument(params).toJson(QJsonDocument::Compact);
    const PostgrestResponse response = co_await executeRest(request);
    co_return response.data;
}

// A JSON object body yields its `message`, `code`, `details` and `hint`, with "HTTP 409" standing
// in for a missing message. Any other body gives its trimmed text as the message and the status as
// the code. For example, an empty 502 answer gives message "HTTP 502" and code "502".
BackendError SupabaseClient::restError(const HttpResponse &response)
{
    const std::optional<QJsonValue> body = wire::parseJson(response.body);
    if (body && body->isObject()) {
        const QJsonObject error = body->toObject();
        QString message = error.value(QLatin1String("message")).toString();
        if (message.isEmpty())
            message = QStringLiteral("HTTP %1").arg(response.status);
        return BackendError(message, error.value(QLatin1String("code")).toString(),
                            response.status, error.value(QLatin1String("details")).toString(),
                            error.value(QLatin1String("hint")).toString());
    }
    const QString text = QString::fromUtf8(response.body).trimmed();
    return BackendError(text.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status) : text,
                        QString::number(response.status), response.status);
}
