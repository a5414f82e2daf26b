#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of the errors the backend client raises, so the failure mapper can tell them apart
// and log them with a readable type name.
class ClientError : public std::exception
{
public:
    explicit ClientError(QString message);

    const QString &message() const { return m_message; }

    // Run-time type name, as written in log lines ("BackendError").
    virtual QString typeName() const = 0;
    // Everything worth logging about the error; the message alone by default.
    virtual QString describe() const;

    const char *what() const noexcept override;

private:
    QString m_message;
    QByteArray m_what;
};
