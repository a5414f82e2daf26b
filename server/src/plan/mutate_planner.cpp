/*
 * Turns an insert, update or delete request on a table into a MutatePlan. For inserts,
 * insertGroups splits the payload into row groups that share one column list, and on_conflict or
 * the primary key is settled for upserts. Updates take the body's keys, narrowed by any explicit
 * column list, as one group. Updates and deletes also keep the top-level filters after checking
 * their columns. Each plan then gets a returning part planned by ReadPlanner on the same table.
 */
#include "plan/mutate_planner.h"

#include <algorithm>
#include <map>

#include "http/json_body.h"
#include "plan/read_planner.h"

namespace vendimo::plan {
namespace {

using api_request::Method;
using Resolution = api_request::Preferences::Resolution;

PlanError unknownPayloadColumn(const schema::Table &table, const std::string &column)
{
    return PlanError{errors::unknownColumn(table.name, column), std::nullopt};
}

// With nlohmann::json's default map-based objects the keys come out sorted, so comparing two key
// lists ignores the order in which the keys were sent.
std::vector<std::string> keysOf(const nlohmann::json &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items()) {
        keys.push_back(item.key());
    }
    return keys;
}

// The insert's row groups. Without `missing=default` every row takes every column (an absent
// key is null), so one statement does; with it, rows are grouped by the keys they carry so that
// each statement lists only those and the rest take their column defaults.
Planned<std::vector<RowGroup>> insertGroups(const api_request::ApiRequest &request,
                                            const schema::Table &table)
{
    const auto &payload = *request.payload;
    const bool array = payload.json.is_array();
    std::vector<std::string> columns;
    // An explicit column list wins. Otherwise the first row's keys, or the single object's keys,
    // are the columns; an empty payload leaves the list empty.
    if (request.columns) {
        columns = *request.columns;
        for (const auto &column : columns) {
            if (!table.column(column))
                return unknownPayloadColumn(table, column);
        }
    } else if (!payload.json.empty()) {
        columns = keysOf(array ? payload.json.front() : payload.json);
        for (const auto &column : columns) {
            if (!table.column(column))
                return unknownPayloadColumn(table, column);
        }
        // Without missing=default each array row must carry exactly the first row's key set,
        // because one statement inserts them all.
        if (array && !request.prefer.missingDefault) {
            for (const auto &row : payload.json) {
                if (keysOf(row) != columns) {
                    return PlanError{errors::badBody("All object keys must match"), std::nullopt};
                }
            }
        }
    }

    if (!request.prefer.missingDefault) {
        return std::vector<RowGroup>{
            RowGroup{columns, array ? payload.text : "[" + payload.text + "]"}};
    }
    // Rows are regrouped from their text as sent: copying or re-serialising the parsed values
    // would walk every nesting level of client data once more.
    const auto rowTexts = array ? http::arrayElementTexts(payload.text)
                                : std::vector<std::string_view>{payload.text};
    const std::size_t rowCount = array ? payload.json.size() : 1;
    // The raw row texts must line up one-to-one with the parsed rows; otherwise the body is
    // refused.
    if (rowTexts.size() != rowCount) {
        return PlanError{errors::badBody("Empty or invalid json"), std::nullopt};
    }
    std::vector<RowGroup> groups;
    std::map<std::vector<std::string>, std::size_t> groupOf;
    for (std::size_t index = 0; index < rowCount; ++index) {
        const auto &row = array ? payload.json[index] : payload.json;
        std::vector<std::string> present;
        // With an explicit list, a row's group is the listed columns it carries. Without one, it
        // is all of the row's keys, and each row is checked against the table here, since only the
        // first row was checked above.
        for (const auto &column : request.columns ? columns : keysOf(row)) {
            if (row.contains(column))
                present.push_back(column);
        }
        if (!request.columns) {
            for (const auto &column : present) {
                if (!table.column(column))
                    return unknownPayloadColumn(table, column);
            }
        }
        // Groups keep the order in which their key sets first appear, and rows keep their order
        // inside a group. For example, rows {a,b}, {a}, {a,b} give a group {a,b} with rows 1 and
        // 3, then a group {a} with row 2.
        auto [it, added] = groupOf.emplace(present, groups.size());
        if (added) {
            groups.push_back(RowGroup{present, "["});
        }
        auto &json = groups[it->second].json;
        // Each group's text starts as "[", of size 1, so a comma goes in only before the second
        // and later rows.
        if (json.size() > 1) {
            json += ',';
        }
        json += rowTexts[index];
    }
    for (auto &group : groups) {
        group.json += ']';
    }
    return groups;
}

} // namespace

Planned<MutatePlan> planMutation(const schema::SchemaCache &cache,
                                 const api_request::ApiRequest &request, const schema::Table &table)
{
    MutatePlan plan;
    plan.table = &table;
    plan.result.count = request.prefer.count != api_request::Preferences::Count::None;
    plan.result.singular = request.singular;
    plan.representation
        = request.prefer.returning == api_request::Preferences::Return::Representation;

    switch (request.method) {
    case Method::Post: {
        plan.kind = MutatePlan::Kind::Insert;
        auto groups = insertGroups(request, table);
        if (auto *error = std::get_if<PlanError>(&groups))
            return *error;
        plan.groups = std::move(std::get<std::vector<RowGroup>>(groups));
        plan.resolution = request.prefer.resolution;
        // Explicit conflict columns must exist on the table. When none are given, an upsert
        // resolution falls back to the primary key, and an upsert still left without columns is
        // refused.
        if (request.onConflict) {
            for (const auto &column : *request.onConflict) {
                if (!table.column(column))
                    return unknownColumn(table, column);
            }
            plan.onConflict = *request.onConflict;
        } else if (plan.resolution != Resolution::None) {
            plan.onConflict = table.primaryKey;
        }
        if (plan.resolution != Resolution::None && plan.onConflict.empty()) {
            return PlanError{errors::badQuery("An upsert needs on_conflict or a primary key on '"
                                              + table.name + "'"),
                             std::nullopt};
        }
        break;
    }
    case Method::Patch: {
        // An update sets the body's keys, narrowed to an explicit column list when one is given.
        // The whole body text goes into one group.
        plan.kind = MutatePlan::Kind::Update;
        const auto &payload = *request.payload;
        auto columns = keysOf(payload.json);
        if (request.columns) {
            std::erase_if(columns, [&](const std::string &c) {
                return std::find(request.columns->begin(), request.columns->end(), c)
                       == request.columns->end();
            });
        }
        for (const auto &column : columns) {
            if (!table.column(column))
                return unknownPayloadColumn(table, column);
        }
        plan.groups.push_back(RowGroup{std::move(columns), payload.text});
        break;
    }
    // A delete needs no row groups; its filters below choose the rows.
    case Method::Delete:
        plan.kind = MutatePlan::Kind::Delete;
        break;
    default:
        return PlanError{errors::badQuery("Unsupported method"), std::nullopt};
    }

    // Only filters with an empty path restrict the rows an update or delete touches; an insert
    // takes no filters.
    if (plan.kind != MutatePlan::Kind::Insert) {
        for (const auto &filter : request.filters) {
            if (!filter.path.empty())
                continue;
            if (auto error = checkFilterColumns(table, filter.tree))
                return *error;
            plan.filters.push_back(filter.tree);
        }
    }
    // The returned rows are shaped like a read, but the top-level filters already chose them.
    ReadPlanner planner(cache, request, false);
    auto returning = planner.plan(table);
    if (auto *error = std::get_if<PlanError>(&returning))
        return *error;
    plan.returning = std::move(std::get<ReadNode>(returning));
    return plan;
}

} // namespace vendimo::plan
