/*
 * `isRetryable` accepts only 500–504 and 520–530, so status 0 (none known) and every 4xx are
 * final. `describe` gives "msg (code: x, status: 400)".
 */
#include "shared/errors/auth_error.h"

AuthError::AuthError(QString message, int httpStatus, QString code)
    : ClientError(std::move(message))
    , m_httpStatus(httpStatus)
    , m_code(std::move(code))
{}

bool AuthError::isRetryable() const
{
    return (m_httpStatus >= 500 && m_httpStatus <= 504)
           || (m_httpStatus >= 520 && m_httpStatus <= 530);
}

QString AuthError::typeName() const
{
    return QStringLiteral("AuthError");
}

QString AuthError::describe() const
{
    return QStringLiteral("%1 (code: %2, status: %3)").arg(message(), m_code).arg(m_httpStatus);
}
