#pragma once

#include "app/services.h"
#include "http/types.h"

namespace vendimo::app {

// Registers every endpoint of the service.
void addRoutes(http::Router &router, Services &services);

} // namespace vendimo::app
