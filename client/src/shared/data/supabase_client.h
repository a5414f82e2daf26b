#pragma once

#include "shared/data/http_transport.h"
#include "shared/data/postgrest_query.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class BackendError;
class SupabaseAuth;
class SupabaseStorage;

struct SupabaseClientOptions
{
    // Code requests carry a PKCE challenge, so an e-mailed link can be exchanged for a session.
    bool pkce = true;
    bool persistSession = true;
    bool autoRefreshToken = true;
    // Off in tests and tools: the session then lives only in the user-only file.
    bool useSystemKeychain = true;
    // Name of the stored session; empty gives one per backend host.
    QString storageKey;
    // Directory of the user-only session file; empty gives the application data location.
    QString sessionDirectory;
    std::chrono::milliseconds keychainTimeout{1500};
    // A request whose transfer stalls this long fails with TimeoutError.
    std::chrono::milliseconds transferTimeout{30000};
    // Unix seconds for token expiry decisions; tests move it forward.
    std::function<qint64()> clock;
};

// The program's one connection to the backend: authentication, table requests, procedures
// and the storage bucket, over a single QNetworkAccessManager.
class SupabaseClient : public QObject
{
    Q_OBJECT

public:
    SupabaseClient(const QString &url, const QString &anonKey,
                   SupabaseClientOptions options = {}, QObject *parent = nullptr);
    ~SupabaseClient() override;

    // Restores the stored session (renewing it when it is about to expire) and publishes the
    // first authentication event.
    QCoro::Task<void> initialize();

    SupabaseAuth &auth() const { return *m_auth; }
    PostgrestQuery from(const QString &table);
    // A procedure with named parameters; its result as JSON (null when it returns nothing).
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params = {});
    SupabaseStorage storage();

    const SupabaseClientOptions &options() const { return m_options; }
    const QString &anonKey() const { return m_anonKey; }
    // An address under the backend: endpoint("rest/v1/t") keeps a path prefix of the base.
    QUrl endpoint(const QString &relativePath, const QByteArray &encodedQuery = {}) const;
    QString baseUrl() const { return m_baseUrl; }
    const HttpTransport &transport() const { return m_transport; }

    // apikey, client identification and the bearer token (the user's, else the key).
    QCoro::Task<QList<QPair<QByteArray, QByteArray>>> requestHeaders();

    QCoro::Task<PostgrestResponse> executeRest(PostgrestRequest request);

    // The backend error of a non-2xx table or procedure answer.
    static BackendError restError(const HttpResponse &response);

private:
    QString m_baseUrl; // always ends with "/"
    QString m_anonKey;
    SupabaseClientOptions m_options;
    QNetworkAccessManager *m_network;
    HttpTransport m_transport;
    SupabaseAuth *m_auth;
};
