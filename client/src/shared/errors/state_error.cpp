/*
 * Implements the state failure, which adds only its type name to the base error's message.
 */
#include "shared/errors/state_error.h"

StateError::StateError(QString message)
    : ClientError(std::move(message))
{}

QString StateError::typeName() const
{
    return QStringLiteral("StateError");
}
