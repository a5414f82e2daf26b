/*
 * Sends each parsed request to one of three planners and wraps the result in the Plan variant.
 * Function calls go to planCall, other non-read methods go to planMutation on the looked-up table,
 * and reads go to a ReadPlanner rooted at that table. Any PlanError a planner returns is passed
 * back unchanged.
 */
#include "plan/planner.h"

#include "plan/call_planner.h"
#include "plan/mutate_planner.h"
#include "plan/read_planner.h"

namespace vendimo::plan {

Planned<Plan> planRequest(const schema::SchemaCache &cache, const api_request::ApiRequest &request)
{
    if (request.rpc) {
        auto call = planCall(cache, request);
        if (auto *error = std::get_if<PlanError>(&call))
            return *error;
        return Plan{std::move(std::get<CallPlan>(call))};
    }
    // Only non-RPC requests reach here, so the target is always resolved as a relation in the
    // request's schema; a miss is reported as `schema.target`.
    const auto *table = cache.table(request.schema, request.target);
    if (!table) {
        return PlanError{errors::tableNotFound(request.schema + "." + request.target), std::nullopt};
    }
    if (!request.isRead()) {
        auto mutation = planMutation(cache, request, *table);
        if (auto *error = std::get_if<PlanError>(&mutation))
            return *error;
        return Plan{std::move(std::get<MutatePlan>(mutation))};
    }
    ReadPlan plan;
    plan.head = request.method == api_request::Method::Head;
    // Any count preference other than None asks for the total.
    plan.result.count = request.prefer.count != api_request::Preferences::Count::None;
    plan.result.singular = request.singular;
    ReadPlanner planner(cache, request);
    auto root = planner.plan(*table);
    if (auto *error = std::get_if<PlanError>(&root))
        return *error;
    plan.root = std::move(std::get<ReadNode>(root));
    return Plan{std::move(plan)};
}

} // namespace vendimo::plan
