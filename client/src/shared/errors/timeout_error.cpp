/*
 * Implements the time-out failure: the message goes to the base error, and typeName names it.
 */
#include "shared/errors/timeout_error.h"

TimeoutError::TimeoutError(QString message)
    : ClientError(std::move(message))
{}

QString TimeoutError::typeName() const
{
    return QStringLiteral("TimeoutError");
}
