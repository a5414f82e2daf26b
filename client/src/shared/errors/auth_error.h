#pragma once

#include "shared/errors/client_error.h"

// A refusal of the authentication service. Its message is what the failure mapper reads.
class AuthError : public ClientError
{
public:
    explicit AuthError(QString message, int httpStatus = 0, QString code = {});

    int httpStatus() const { return m_httpStatus; }
    const QString &code() const { return m_code; }
    // 5xx answers and the like: worth trying again later, the request itself was fine.
    bool isRetryable() const;

    QString typeName() const override;
    QString describe() const override;

private:
    int m_httpStatus;
    QString m_code;
};
