#pragma once

#include "runtime/services.h"
#include "http/types.h"

namespace vendimo::rest {

// Serves /rest/v1: tables and views at /rest/v1/<name>, functions at /rest/v1/rpc/<name>, in
// PostgREST's dialect.
void addRoutes(http::Router &router, runtime::Services &services);

} // namespace vendimo::rest
