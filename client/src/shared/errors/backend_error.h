#pragma once

#include "shared/errors/client_error.h"

// A refusal of a table, procedure or storage request: the backend's `message` and `code`
// (a SQLSTATE such as "23505", a PGRST code, or a storage status).
class BackendError : public ClientError
{
public:
    BackendError(QString message, QString code, int httpStatus = 0, QString details = {},
                 QString hint = {});

    const QString &code() const { return m_code; }
    const QString &details() const { return m_details; }
    const QString &hint() const { return m_hint; }
    int httpStatus() const { return m_httpStatus; }

    QString typeName() const override;
    QString describe() const override;

private:
    QString m_code;
    QString m_details;
    QString m_hint;
    int m_httpStatus;
};
