#pragma once

#include "shared/errors/client_error.h"

// The program was used in a state that does not allow it (the backend client before start-up).
class StateError : public ClientError
{
public:
    explicit StateError(QString message);

    QString typeName() const override;
};
