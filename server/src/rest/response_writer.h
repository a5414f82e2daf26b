#pragma once

#include <vector>

#include "db/database.h"
#include "http/types.h"
#include "plan/types.h"
#include "rest/types.h"

namespace vendimo::rest {

// The HTTP response for the results of a request's statements (or the error they ended in).
http::Response writeResponse(const Answer &answer, const db::RequestOutcome &outcome,
                             unsigned version);

// The response for a planning error; an ambiguous embedding lists its candidates as details.
http::Response planErrorResponse(const plan::PlanError &error, unsigned version);


// The number of rows the statements returned or changed, as the answer counts them.
std::int64_t rowCount(const Answer &answer, const std::vector<db::QueryResult> &results);

} // namespace vendimo::rest
