#pragma once

#include "api_request/types.h"
#include "plan/types.h"
#include "schema_cache/schema_cache.h"

namespace vendimo::plan {

// Resolves a parsed request against the schema cache: the relation or function it names, its
// columns, embeddings and arguments. Unknown names become PostgREST's 4xx errors.
Planned<Plan> planRequest(const schema::SchemaCache &cache, const api_request::ApiRequest &request);

} // namespace vendimo::plan
