#pragma once

#include <memory>

#include "config/settings.h"

namespace vendimo::app {

// The HTTP service: database pool, schema cache and every endpoint, run until SIGINT or SIGTERM.
// SIGHUP reloads the schema cache.
int serve(const config::Settings &settings);

} // namespace vendimo::app
