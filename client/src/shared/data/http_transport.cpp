/*
 * Turns an HttpRequest into a Qt network request, awaits the reply, and converts it into an
 * HttpResponse or an exception. kindOf sorts Qt's error codes into the few kinds NetworkError
 * carries. The reply is held by a unique_ptr whose deleter calls deleteLater, so it is released on
 * every way out of send, thrown exceptions included.
 */
#include "shared/data/http_transport.h"

#include "shared/errors/network_error.h"
#include "shared/errors/timeout_error.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

struct DeleteLater
{
    // deleteLater rather than delete, since the reply is a QObject that may still have events
    // queued when send returns.
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

NetworkError::Kind kindOf(QNetworkReply::NetworkError error)
{
    // Any code not listed here maps to Other.
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return NetworkError::Kind::Tls;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return NetworkError::Kind::Socket;
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return NetworkError::Kind::Protocol;
    default:
        return NetworkError::Kind::Other;
    }
}

} // namespace

QByteArray HttpResponse::header(const QByteArray &name) const
{
    // A linear scan in which the first matching pair wins when a header appears more than once.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpTransport::HttpTransport(QNetworkAccessManager *manager,
                             std::chrono::milliseconds transferTimeout)
    : m_manager(manager)
    , m_transferTimeout(transferTimeout)
{}

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request) const
{
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Every request from this transport gets the same transfer limit, given in milliseconds.
    networkRequest.setTransferTimeout(static_cast<int>(m_transferTimeout.count()));

    // sendCustomRequest carries every verb, PATCH and DELETE with a body included.
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        request.body ? m_manager->sendCustomRequest(networkRequest, request.method, *request.body)
                     : m_manager->sendCustomRequest(networkRequest, request.method));
    // Awaiting the reply pointer resumes this coroutine once the reply has finished.
    co_await reply.get();
    // From here on only the reply is used: the transport may be gone by now.

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A cancelled reply is reported as TimeoutError, and its message drops the query string from
    // the URL.
    const QNetworkReply::NetworkError error = reply->error();
    // Nothing here aborts requests, so a cancelled one ran out of its transfer time.
    if (error == QNetworkReply::OperationCanceledError)
        throw TimeoutError(QStringLiteral("request timed out: %1 %2")
                               .arg(QString::fromLatin1(request.method),
                                    request.url.toString(QUrl::RemoveQuery)));
    // A missing HTTP status means no answer arrived, so the failure becomes NetworkError. A reply
    // with any status, including 404 or 500, falls through and is returned.
    if (!status.isValid()) {
        throw NetworkError(kindOf(error), reply->errorString(), static_cast<int>(error));
    }

    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    // Headers are copied as raw pairs, and HttpResponse::header searches them without regard to
    // case.
    response.headers = reply->rawHeaderPairs();
    co_return response;
}
