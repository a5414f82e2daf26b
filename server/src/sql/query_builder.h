#pragma once

#include "plan/types.h"
#include "sql/types.h"

namespace vendimo::sql {

// The statements that carry out a plan. Pure: the same plan always gives the same text, and no
// value of the request ever appears in it.
Query buildQuery(const plan::Plan &plan);

Query readQuery(const plan::ReadPlan &plan);
Query mutateQuery(const plan::MutatePlan &plan);
Query callQuery(const plan::CallPlan &plan);

} // namespace vendimo::sql
