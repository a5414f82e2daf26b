/*
 * Builds the statements of a Query from a read, mutate or call plan. Every row-returning path ends
 * in resultSelect, whose single row holds an optional total, the page's row count and the body as
 * JSON text, which is the shape Query::Result::Rows expects. A mutation that returns rows wraps
 * the write in a CTE named _m and reads it back through the plan's returning node. One that
 * returns no rows runs bare, and its affected row counts make the answer. A call either selects
 * the function directly or exposes its rows as _src for the same result select.
 */
#include "sql/query_builder.h"

#include <algorithm>

#include "sql/condition_sql.h"
#include "sql/node_sql.h"

namespace vendimo::sql {
namespace {

using plan::CallPlan;
using plan::MutatePlan;
using Resolution = api_request::Preferences::Resolution;

// The third column of the result row: a JSON array, a single JSON object, or empty text.
enum class Body { Array, Object, None };

// A head request never gets a body. Otherwise a singular result is an object and anything else is
// an array.
Body bodyOf(const plan::ResultShape &result, bool head)
{
    if (head)
        return Body::None;
    return result.singular ? Body::Object : Body::Array;
}

// `select <total>, count(*), <body> from (<rows>) _r`: the one row every row-returning
// statement ends with. `from` names the relation the rows come from.
void resultSelect(StatementBuilder &b, const plan::ReadNode &node, const std::string &from,
                  const plan::ResultShape &result, Body body)
{
    // The total is a separate count subquery over the same source, so it ignores limit and offset.
    // The outer count(*) is the number of rows on this page.
    b.sql("select ");
    if (result.count) {
        b.sql("(");
        NodeWriter(b).count(node, from);
        b.sql(")");
    } else {
        b.sql("null::bigint");
    }
    switch (body) {
    case Body::Array:
        b.sql(", count(*), coalesce(json_agg(_r), '[]')::text from (");
        break;
    case Body::Object:
        // The first aggregated row becomes the body. With no rows json_agg is null, so the body is
        // null. With several rows only the first reaches the body, while count(*) still shows how
        // many rows there were.
        b.sql(", count(*), (json_agg(_r)->0)::text from (");
        break;
    case Body::None:
        b.sql(", count(*), ''::text from (");
        break;
    }
    NodeWriter(b).select(node, from);
    b.sql(") _r");
}

// The prefix is written verbatim before each quoted name: "_p." with columns a and b gives _p."a",
// _p."b".
void columnList(StatementBuilder &b, const std::vector<std::string> &columns, const char *prefix)
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            b.sql(", ");
        b.sql(prefix).ident(columns[i]);
    }
}

void insertStatement(StatementBuilder &b, const MutatePlan &plan, const plan::RowGroup &group,
                     bool returning)
{
    const auto relation = relationSql(*plan.table);
    // The alias t0 is what the returning t0.* clause below refers to.
    b.sql("insert into ").sql(relation).sql(" as t0 ");
    // Rows without keys insert every column's default: no column list, a select of nothing.
    if (!group.columns.empty()) {
        b.sql("(");
        columnList(b, group.columns, "");
        b.sql(") ");
    }
    b.sql("select ");
    columnList(b, group.columns, "_p.");
    // json_populate_recordset reads every value with the column's own type input.
    b.sql(" from json_populate_recordset(null::")
        .sql(relation)
        .sql(", ")
        .param(group.json)
        .sql("::json) _p");
    // Conflict handling is written only when a conflict target and a resolution are both given.
    if (!plan.onConflict.empty() && plan.resolution != Resolution::None) {
        b.sql(" on conflict (");
        columnList(b, plan.onConflict, "");
        b.sql(")");
        // The columns outside the conflict target take the incoming values. For example, columns
        // (id, name, price) with target (id) give set "name" = excluded."name", "price" =
        // excluded."price".
        std::vector<std::string> updated;
        for (const auto &column : group.columns) {
            if (std::find(plan.onConflict.begin(), plan.onConflict.end(), column)
                == plan.onConflict.end()) {
                updated.push_back(column);
            }
        }
        // When every inserted column is in the conflict target there is nothing left to set, so a
        // conflict is skipped whatever the resolution.
        if (plan.resolution == Resolution::IgnoreDuplicates || updated.empty()) {
            b.sql(" do nothing");
        } else {
            b.sql(" do update set ");
            for (std::size_t i = 0; i < updated.size(); ++i) {
                if (i > 0)
                    b.sql(", ");
                b.ident(updated[i]).sql(" = excluded.").ident(updated[i]);
            }
        }
    }
    if (returning)
        b.sql(" returning t0.*");
}

void updateStatement(StatementBuilder &b, const MutatePlan &plan, bool returning)
{
    const auto relation = relationSql(*plan.table);
    // Only the first row group is read, and json_populate_record reads a single JSON object from
    // it.
    const auto &group = plan.groups.front();
    b.sql("update ").sql(relation).sql(" as t0 set ");
    for (std::size_t i = 0; i < group.columns.size(); ++i) {
        if (i > 0)
            b.sql(", ");
        b.ident(group.columns[i]).sql(" = _p.").ident(group.columns[i]);
    }
    b.sql(" from json_populate_record(null::")
        .sql(relation)
        .sql(", ")
        .param(group.json)
        .sql("::json) _p");
    // With no filters every row of the relation is updated. Each filter tree is ANDed against t0.
    for (std::size_t i = 0; i < plan.filters.size(); ++i) {
        b.sql(i == 0 ? " where " : " and ");
        appendLogicTree(b, "t0", plan.filters[i]);
    }
    if (returning)
        b.sql(" returning t0.*");
}

void deleteStatement(StatementBuilder &b, const MutatePlan &plan, bool returning)
{
    b.sql("delete from ").sql(relationSql(*plan.table)).sql(" as t0");
    // As in updateStatement, no filters means every row is deleted.
    for (std::size_t i = 0; i < plan.filters.size(); ++i) {
        b.sql(i == 0 ? " where " : " and ");
        appendLogicTree(b, "t0", plan.filters[i]);
    }
    if (returning)
        b.sql(" returning t0.*");
}

// A statement that changes nothing and returns the empty result.
db::Statement emptyResult(Body body)
{
    // Matches the three columns of resultSelect: zero total, zero rows, and a null body for an
    // object or '[]' otherwise.
    return db::Statement{body == Body::Object ? "select 0::bigint, 0::bigint, null::text"
                                              : "select 0::bigint, 0::bigint, '[]'::text",
                         {}};
}

// `json_to_record($1::json) as _a("x" int4, ...)`: the arguments, each read by its declared
// type, or nothing when the call takes none.
void argumentSource(StatementBuilder &b, const CallPlan &plan)
{
    // The column definition list tells json_to_record which keys to read and which type to read
    // each one with.
    b.sql("json_to_record(").param(plan.argumentsJson).sql("::json) as _a(");
    for (std::size_t i = 0; i < plan.args.size(); ++i) {
        if (i > 0)
            b.sql(", ");
        b.ident(plan.args[i]->name).sql(" ").catalogType(plan.args[i]->type);
    }
    b.sql(")");
}

// A single-JSON-argument call passes the JSON directly, and a call with no arguments reads
// nothing, so neither needs _a.
bool needsArgumentSource(const CallPlan &plan)
{
    return !plan.singleJsonArgument && !plan.args.empty();
}

void callExpression(StatementBuilder &b, const CallPlan &plan)
{
    b.qualified(plan.function->schema, plan.function->name).sql("(");
    if (plan.singleJsonArgument) {
        // The whole argument JSON is cast to the type of the function's first declared argument.
        b.param(plan.argumentsJson).sql("::").catalogType(plan.function->args.front().type);
    }
    // Named notation ties each value to its parameter by name, so the order of plan.args does not
    // have to match the declaration order.
    for (std::size_t i = 0; i < plan.args.size() && !plan.singleJsonArgument; ++i) {
        if (i > 0)
            b.sql(", ");
        b.ident(plan.args[i]->name).sql(" := _a.").ident(plan.args[i]->name);
    }
    b.sql(")");
}

// `from [json_to_record(...) as _a(...) cross join lateral] "s"."fn"(...) _f`
void callFrom(StatementBuilder &b, const CallPlan &plan)
{
    b.sql(" from ");
    if (needsArgumentSource(plan)) {
        argumentSource(b, plan);
        // The lateral join lets the call's arguments refer to the columns of _a.
        b.sql(" cross join lateral ");
    }
    callExpression(b, plan);
    b.sql(" _f");
}

} // namespace

// A single statement that reads the root table directly, with its total counted over the same
// table.
Query readQuery(const plan::ReadPlan &plan)
{
    StatementBuilder b;
    resultSelect(b, plan.root, relationSql(*plan.root.table), plan.result,
                 bodyOf(plan.result, plan.head));
    Query query;
    query.statements.push_back(b.finish());
    return query;
}

Query mutateQuery(const MutatePlan &plan)
{
    Query query;
    // Without a representation the rows are never read, so no body is built.
    const Body body = plan.representation ? bodyOf(plan.result, false) : Body::None;
    if (plan.kind == MutatePlan::Kind::Update && plan.groups.front().columns.empty()) {
        // Nothing to set: the request changes no row.
        if (plan.representation) {
            query.statements.push_back(emptyResult(body));
        } else {
            query.result = Query::Result::Command;
        }
        return query;
    }
    if (!plan.representation) {
        // Without RETURNING, row-level security asks only for the write policies.
        query.result = Query::Result::Command;
        // Each row group gets its own insert because each has its own column list. The affected
        // counts of these inserts are then added up.
        if (plan.kind == MutatePlan::Kind::Insert) {
            for (const auto &group : plan.groups) {
                StatementBuilder b;
                insertStatement(b, plan, group, false);
                query.statements.push_back(b.finish());
            }
        } else {
            StatementBuilder b;
            plan.kind == MutatePlan::Kind::Update ? updateStatement(b, plan, false)
                                                  : deleteStatement(b, plan, false);
            query.statements.push_back(b.finish());
        }
        return query;
    }
    // Nothing is inserted, so the empty result is returned without touching the table.
    if (plan.groups.empty() && plan.kind == MutatePlan::Kind::Insert) {
        query.statements.push_back(emptyResult(body));
        return query;
    }
    StatementBuilder b;
    b.sql("with ");
    // Each group becomes its own CTE, and _m unions them. With two groups: with _m0 as (...), _m1
    // as (...), _m as (select * from _m0 union all select * from _m1).
    if (plan.kind == MutatePlan::Kind::Insert && plan.groups.size() > 1) {
        for (std::size_t i = 0; i < plan.groups.size(); ++i) {
            b.sql("_m").sql(std::to_string(i)).sql(" as (");
            insertStatement(b, plan, plan.groups[i], true);
            b.sql("), ");
        }
        b.sql("_m as (");
        for (std::size_t i = 0; i < plan.groups.size(); ++i) {
            b.sql(i == 0 ? "select * from _m" : " union all select * from _m")
                .sql(std::to_string(i));
        }
        b.sql(") ");
    } else {
        b.sql("_m as (");
        switch (plan.kind) {
        case MutatePlan::Kind::Insert:
            insertStatement(b, plan, plan.groups.front(), true);
            break;
        case MutatePlan::Kind::Update:
            updateStatement(b, plan, true);
            break;
        case MutatePlan::Kind::Delete:
            deleteStatement(b, plan, true);
            break;
        }
        b.sql(") ");
    }
    // The written rows are read back from _m, and the total count reads _m as well.
    resultSelect(b, plan.returning, "_m", plan.result, body);
    query.statements.push_back(b.finish());
    return query;
}

Query callQuery(const CallPlan &plan)
{
    Query query;
    if (plan.readOnly) {
        // As PostgREST: a GET must not write, so a volatile function that does fails (25006).
        query.statements.push_back(db::Statement{"set transaction read only", {}});
    }
    StatementBuilder b;
    switch (plan.shape) {
    // The function runs only for its effect, and its result is discarded.
    case CallPlan::Shape::Void:
        b.sql("select ");
        callExpression(b, plan);
        if (needsArgumentSource(plan)) {
            b.sql(" from ");
            argumentSource(b, plan);
        }
        query.result = Query::Result::Discard;
        break;
    case CallPlan::Shape::Scalar:
        // One row: a null total, a count of 1, and the function's value as JSON text.
        b.sql("select null::bigint, 1::bigint, to_json(");
        callExpression(b, plan);
        b.sql(")::text");
        if (needsArgumentSource(plan)) {
            b.sql(" from ");
            argumentSource(b, plan);
        }
        break;
    case CallPlan::Shape::ScalarSet:
        // Each value the function returns becomes one element of the JSON array. Without any rows
        // the body is '[]'.
        b.sql("select null::bigint, count(*), coalesce(json_agg(_f), '[]')::text");
        callFrom(b, plan);
        break;
    case CallPlan::Shape::Row:
    case CallPlan::Shape::RowSet: {
        // Exposing the function's columns as _src lets plan.read filter, order and page them like
        // a table, and lets the count subquery read them again.
        b.sql("with _src as (select _f.*");
        callFrom(b, plan);
        b.sql(") ");
        // head wins over everything. A Row function always gives an object; a RowSet follows the
        // result's singular flag.
        const Body body = plan.head                            ? Body::None
                          : plan.shape == CallPlan::Shape::Row ? Body::Object
                                                               : bodyOf(plan.result, false);
        resultSelect(b, plan.read, "_src", plan.result, body);
        break;
    }
    }
    query.statements.push_back(b.finish());
    return query;
}

// Any plan that is neither a read nor a mutation goes to callQuery. std::get throws
// std::bad_variant_access if the plan holds some other type.
Query buildQuery(const plan::Plan &plan)
{
    if (const auto *read = std::get_if<plan::ReadPlan>(&plan))
        return readQuery(*read);
    if (const auto *mutate = std::get_if<MutatePlan>(&plan))
        return mutateQuery(*mutate);
    return callQuery(std::get<CallPlan>(plan));
}

} // namespace vendimo::sql
