/*
 * Keeps the message's UTF-8 bytes beside it so `what()` stays valid while the error lives.
 */
#include "shared/errors/client_error.h"

ClientError::ClientError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toUtf8())
{}

QString ClientError::describe() const
{
    return m_message;
}

const char *ClientError::what() const noexcept
{
    return m_what.constData();
}
