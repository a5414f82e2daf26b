#pragma once

#include "runtime/services.h"
#include "http/types.h"

namespace vendimo::auth {

// Registers /auth/v1: sign-up, sign-in, codes, sessions and the signed-in user.
void addRoutes(http::Router &router, runtime::Services &services);

} // namespace vendimo::auth
