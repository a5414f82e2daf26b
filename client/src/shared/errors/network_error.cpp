/*
 * Implements the network failure type: the constructor keeps the kind and Qt reply code beside the
 * message, and describe adds that code to the message, e.g. "host not found (network error 3)".
 */
#include "shared/errors/network_error.h"

NetworkError::NetworkError(Kind kind, QString message, int networkCode)
    : ClientError(std::move(message))
    , m_kind(kind)
    , m_networkCode(networkCode)
{}

QString NetworkError::typeName() const
{
    return QStringLiteral("NetworkError");
}

QString NetworkError::describe() const
{
    return QStringLiteral("%1 (network error %2)").arg(message()).arg(m_networkCode);
}
