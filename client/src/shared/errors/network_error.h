#pragma once

#include "shared/errors/client_error.h"

// A request that got no HTTP answer: the connection, TLS or the transfer itself failed.
class NetworkError : public ClientError
{
public:
    enum class Kind {
        Socket,   // name lookup, refused, reset, unreachable, connect time-out
        Tls,      // TLS handshake
        Protocol, // the peer did not speak HTTP properly
        Other,
    };

    NetworkError(Kind kind, QString message, int networkCode = 0);

    Kind kind() const { return m_kind; }
    // QNetworkReply::NetworkError value, kept for the log line.
    int networkCode() const { return m_networkCode; }

    QString typeName() const override;
    QString describe() const override;

private:
    Kind m_kind;
    int m_networkCode;
};
