/*
 * The description carries message, code and status, such as "msg (code: 23505, status: 409)";
 * details and hint are not included.
 */
#include "shared/errors/backend_error.h"

BackendError::BackendError(QString message, QString code, int httpStatus, QString details,
                           QString hint)
    : ClientError(std::move(message))
    , m_code(std::move(code))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
    , m_httpStatus(httpStatus)
{}

QString BackendError::typeName() const
{
    return QStringLiteral("BackendError");
}

QString BackendError::describe() const
{
    return QStringLiteral("%1 (code: %2, status: %3)").arg(message(), m_code).arg(m_httpStatus);
}
