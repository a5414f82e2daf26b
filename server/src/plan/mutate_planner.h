#pragma once

#include "api_request/types.h"
#include "plan/types.h"
#include "schema_cache/schema_cache.h"

namespace vendimo::plan {

// Plans a POST (insert or upsert), PATCH or DELETE on `table`.
Planned<MutatePlan> planMutation(const schema::SchemaCache &cache,
                                 const api_request::ApiRequest &request,
                                 const schema::Table &table);

} // namespace vendimo::plan
