#pragma once

#include "shared/errors/client_error.h"

// An asynchronous operation that did not finish in its time limit.
class TimeoutError : public ClientError
{
public:
    explicit TimeoutError(QString message = QStringLiteral("operation timed out"));

    QString typeName() const override;
};
