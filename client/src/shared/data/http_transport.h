#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

struct HttpRequest
{
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    std::optional<QByteArray> body;
};

struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    bool isSuccess() const { return status >= 200 && status < 300; }
    // Value of a header, names compared without regard to case; empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// Sends requests over the program's one QNetworkAccessManager. Any HTTP answer, whatever its
// status, is returned; a request without an answer throws NetworkError, or TimeoutError when
// the transfer time limit ran out.
class HttpTransport
{
public:
    HttpTransport(QNetworkAccessManager *manager, std::chrono::milliseconds transferTimeout);

    QCoro::Task<HttpResponse> send(HttpRequest request) const;

private:
    QNetworkAccessManager *m_manager;
    std::chrono::milliseconds m_transferTimeout;
};
