#pragma once

#include "api_request/types.h"
#include "plan/types.h"
#include "schema_cache/schema_cache.h"

namespace vendimo::plan {

// Plans a call of /rpc/<function>: picks the function whose argument names fit the given ones
// (overloads are told apart by those names) and shapes its result.
Planned<CallPlan> planCall(const schema::SchemaCache &cache,
                           const api_request::ApiRequest &request);

} // namespace vendimo::plan
