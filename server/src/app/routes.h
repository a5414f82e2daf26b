#pragma once

#include "runtime/services.h"
#include "http/types.h"

namespace vendimo::app {

// Registers every endpoint of the service.
void addRoutes(http::Router &router, runtime::Services &services);

} // namespace vendimo::app
