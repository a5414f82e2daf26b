#pragma once

#include "shared/errors/app_failure.h"

#include <exception>

// Turns anything raised below a page into the failure shown to the user. Total: never throws.
// Typical use: `catch (...) { show(mapError(std::current_exception()).message()); }`.
AppFailure mapError(const std::exception_ptr &error);
AppFailure mapError(const std::exception &error);

// The failure for a backend that cannot be reached (ERR_OFFLINE), for code that finds out
// before making a request.
AppFailure offlineFailure();

// True for errors that mean the backend could not be reached at all.
bool isOffline(const std::exception &error);

// The message of a backend code (`ERR_...`), or an empty text when the code is not known.
QString backendCodeMessage(const QString &code);
