/*
 * Resolves an /rpc call to one function from the schema cache. The given argument names are
 * collected first, from query arguments for reads or from the body's keys for writes. Then every
 * overload with that name is filtered by fits, falling back for writes to one taking a single
 * unnamed json/jsonb argument, and a tie is broken by an exact argument count. The plan also
 * records the given arguments in declaration order and the result's shape. A composite result is
 * then planned as a read through ReadPlanner, so selects and filters apply to the returned rows.
 */
#include "plan/call_planner.h"

#include <algorithm>
#include <set>

#include "plan/read_planner.h"

namespace vendimo::plan {
namespace {

using api_request::Method;

bool isJsonType(const std::string &type)
{
    return type == "json" || type == "jsonb";
}

// Every given name is an argument, and every argument without a default is given.
bool fits(const schema::Function &fn, const std::set<std::string> &given)
{
    for (const auto &name : given) {
        if (std::none_of(fn.args.begin(), fn.args.end(),
                         [&](const schema::FunctionArg &a) { return a.name == name; })) {
            return false;
        }
    }
    return std::all_of(fn.args.begin(), fn.args.end(), [&](const schema::FunctionArg &a) {
        return a.hasDefault || (!a.name.empty() && given.count(a.name) > 0);
    });
}

// This form is tried only for write calls when no function fits by names; the whole body then
// becomes that one argument.
bool takesSingleJson(const schema::Function &fn)
{
    return fn.args.size() == 1 && fn.args.front().name.empty() && isJsonType(fn.args.front().type);
}

// The names come from a std::set, so they appear sorted. An empty set is reported as a search
// "without parameters".
PlanError functionNotFound(const api_request::ApiRequest &request,
                           const std::set<std::string> &given)
{
    std::string names;
    for (const auto &name : given) {
        names += (names.empty() ? "" : ", ") + name;
    }
    const auto qualified = request.schema + "." + request.target;
    const auto searched
        = given.empty() ? std::string(" without parameters") : " with parameters " + names;
    return PlanError{
        errors::functionNotFound("Could not find the function " + qualified + "(" + names
                                     + ") in the schema cache",
                                 "Searched for the function " + qualified + searched
                                     + " or with a single unnamed json/jsonb parameter, but "
                                       "no matches were found in the schema cache."),
        std::nullopt};
}

// The relation a composite result is read as: the table whose row type it is, or one made of
// the result's columns.
const schema::Table *resultRelation(const schema::SchemaCache &cache, const schema::Function &fn,
                                    CallPlan &plan)
{
    if (fn.returnsTable) {
        if (const auto *table = cache.table(fn.returnsTable->first, fn.returnsTable->second)) {
            return table;
        }
    }
    auto relation = std::make_shared<schema::Table>();
    relation->schema = fn.schema;
    relation->name = fn.name;
    relation->columns = fn.returnColumns;
    plan.resultRelation = relation;
    return relation.get();
}

} // namespace

// Reads take their arguments only from the query and turn them into a JSON object. Writes take
// them only from the body, kept as its text. A query argument on a write is refused as a malformed
// filter.
Planned<CallPlan> planCall(const schema::SchemaCache &cache, const api_request::ApiRequest &request)
{
    CallPlan plan;
    plan.readOnly = request.isRead();
    plan.head = request.method == Method::Head;
    plan.result.count = request.prefer.count != api_request::Preferences::Count::None;
    plan.result.singular = request.singular;

    std::set<std::string> given;
    nlohmann::json arguments = nlohmann::json::object();
    if (request.isRead()) {
        for (const auto &[name, value] : request.arguments) {
            given.insert(name);
            arguments[name] = value;
        }
        plan.argumentsJson = arguments.dump();
    } else {
        if (!request.arguments.empty()) {
            const auto &[name, value] = request.arguments.front();
            return PlanError{
                errors::badQuery("failed to parse filter (" + name + "=" + value + ")",
                                 "unexpected \"" + value + "\" expecting \"not\" or an operator"),
                std::nullopt};
        }
        for (const auto &item : request.payload->json.items()) {
            given.insert(item.key());
        }
        plan.argumentsJson = request.payload->text;
    }

    const auto candidates = cache.functionsNamed(request.schema, request.target);
    std::vector<const schema::Function *> fitting;
    for (const auto *fn : candidates) {
        if (fits(*fn, given))
            fitting.push_back(fn);
    }
    // When more than one function takes a single json argument, the ambiguity check below refuses
    // the call.
    if (fitting.empty() && !request.isRead()) {
        for (const auto *fn : candidates) {
            if (takesSingleJson(*fn)) {
                fitting.push_back(fn);
                plan.singleJsonArgument = true;
            }
        }
    }
    if (fitting.empty()) {
        return functionNotFound(request, given);
    }
    if (fitting.size() > 1) {
        // With no argument given, a function without parameters beats one with all defaults.
        auto exact = std::find_if(fitting.begin(), fitting.end(), [&](const schema::Function *fn) {
            return fn->args.size() == given.size();
        });
        if (exact == fitting.end()
            || std::count_if(fitting.begin(), fitting.end(), [&](const schema::Function *fn) {
                   return fn->args.size() == given.size();
               }) > 1) {
            std::string names;
            for (const auto *fn : fitting) {
                std::string args;
                for (const auto &a : fn->args)
                    args += (args.empty() ? "" : ", ") + a.name + " => " + a.type;
                names
                    += (names.empty() ? "" : ", ") + fn->schema + "." + fn->name + "(" + args + ")";
            }
            return PlanError{errors::ambiguousFunction(names), std::nullopt};
        }
        fitting = {*exact};
    }
    const auto &fn = *fitting.front();
    plan.function = &fn;
    // The given arguments are recorded in the function's declaration order. In single-json mode
    // none are recorded, because the body is passed whole.
    if (!plan.singleJsonArgument) {
        for (const auto &arg : fn.args) {
            if (given.count(arg.name) > 0)
                plan.args.push_back(&arg);
        }
    }

    // Void and scalar results need no read plan; only composite rows or row sets are planned as a
    // read of the result relation.
    if (fn.returnsVoid) {
        plan.shape = CallPlan::Shape::Void;
    } else if (fn.returnsScalar) {
        plan.shape = fn.returnsSet ? CallPlan::Shape::ScalarSet : CallPlan::Shape::Scalar;
    } else {
        plan.shape = fn.returnsSet ? CallPlan::Shape::RowSet : CallPlan::Shape::Row;
        const auto *relation = resultRelation(cache, fn, plan);
        ReadPlanner planner(cache, request);
        auto read = planner.plan(*relation);
        if (auto *error = std::get_if<PlanError>(&read))
            return *error;
        plan.read = std::move(std::get<ReadNode>(read));
    }
    return plan;
}

} // namespace vendimo::plan
