#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one failure shown to users: a Portuguese sentence and a short code. It can be thrown.
class AppFailure : public std::exception
{
public:
    AppFailure(QString message, QString code);

    const QString &message() const { return m_message; }
    const QString &code() const { return m_code; }

    const char *what() const noexcept override;

    bool operator==(const AppFailure &other) const
    {
        return m_message == other.m_message && m_code == other.m_code;
    }

private:
    QString m_message;
    QString m_code;
    QByteArray m_what;
};
