/*
 * Keeps a UTF-8 copy of the message so `what()` returns a pointer valid for the object's lifetime.
 */
#include "shared/errors/app_failure.h"

AppFailure::AppFailure(QString message, QString code)
    : m_message(std::move(message))
    , m_code(std::move(code))
    , m_what(m_message.toUtf8())
{}

const char *AppFailure::what() const noexcept
{
    return m_what.constData();
}
