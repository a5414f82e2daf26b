// Planning /rest/v1 requests against a schema cache and the statements that carry them out.
#include <gtest/gtest.h>

#include "api_request/api_request.h"
#include "plan/planner.h"
#include "sql/query_builder.h"
#include "sql/statement_builder.h"

namespace {

using namespace vendimo;
using api_request::Method;

// customers 1-n orders (two keys: customer_id and seller_id), orders 1-n items, customers 1-1
// loyalty (its primary key is the key), and a few functions.
const char *kCatalog = R"json({
  "tables": [
    {"schema": "public", "name": "customers", "is_view": false, "primary_key": ["id"], "columns": [
      {"name": "id", "type": "integer", "base_type": "int4", "is_array": false, "nullable": false, "has_default": true, "generated": false},
      {"name": "name", "type": "text", "base_type": "text", "is_array": false, "nullable": false, "has_default": false, "generated": false},
      {"name": "tags", "type": "text[]", "base_type": "_text", "is_array": true, "nullable": true, "has_default": false, "generated": false}]},
    {"schema": "public", "name": "orders", "is_view": false, "primary_key": ["id"], "columns": [
      {"name": "id", "type": "integer", "base_type": "int4", "is_array": false, "nullable": false, "has_default": true, "generated": false},
      {"name": "customer_id", "type": "integer", "base_type": "int4", "is_array": false, "nullable": true, "has_default": false, "generated": false},
      {"name": "seller_id", "type": "integer", "base_type": "int4", "is_array": false, "nullable": true, "has_default": false, "generated": false},
      {"name": "total", "type": "numeric(14,2)", "base_type": "numeric", "is_array": false, "nullable": true, "has_default": false, "generated": false}]},
    {"schema": "public", "name": "items", "is_view": false, "primary_key": ["order_id", "line"], "columns": [
      {"name": "order_id", "type": "integer", "base_type": "int4", "is_array": false, "nullable": false, "has_default": false, "generated": false},
      {"name": "line", "type": "integer", "base_type": "int4", "is_array": false, "nullable": false, "has_default": false, "generated": false},
      {"name": "qty", "type": "numeric(14,3)", "base_type": "numeric", "is_array": false, "nullable": true, "has_default": false, "generated": false}]},
    {"schema": "public", "name": "loyalty", "is_view": false, "primary_key": ["customer_id"], "columns": [
      {"name": "customer_id", "type": "integer", "base_type": "int4", "is_array": false, "nullable": false, "has_default": false, "generated": false},
      {"name": "points", "type": "integer", "base_type": "int4", "is_array": false, "nullable": true, "has_default": false, "generated": false}]},
    {"schema": "public", "name": "we\"ird", "is_view": false, "primary_key": [], "columns": [
      {"name": "a\"b", "type": "text", "base_type": "text", "is_array": false, "nullable": true, "has_default": false, "generated": false}]}
  ],
  "foreign_keys": [
    {"name": "orders_customer_id_fkey", "schema": "public", "table": "orders", "columns": ["customer_id"],
     "ref_schema": "public", "ref_table": "customers", "ref_columns": ["id"]},
    {"name": "orders_seller_id_fkey", "schema": "public", "table": "orders", "columns": ["seller_id"],
     "ref_schema": "public", "ref_table": "customers", "ref_columns": ["id"]},
    {"name": "items_order_id_fkey", "schema": "public", "table": "items", "columns": ["order_id"],
     "ref_schema": "public", "ref_table": "orders", "ref_columns": ["id"]},
    {"name": "loyalty_customer_id_fkey", "schema": "public", "table": "loyalty", "columns": ["customer_id"],
     "ref_schema": "public", "ref_table": "customers", "ref_columns": ["id"]}
  ],
  "functions": [
    {"schema": "public", "name": "add", "arg_types": ["integer", "integer"], "arg_modes": null, "arg_names": ["a", "b"],
     "n_defaults": 1, "return_type": "integer", "returns_set": false, "return_typtype": "b",
     "return_table_schema": null, "return_table": null, "return_columns": [], "volatility": "i"},
    {"schema": "public", "name": "add", "arg_types": ["text"], "arg_modes": null, "arg_names": ["label"],
     "n_defaults": 0, "return_type": "text", "returns_set": false, "return_typtype": "b",
     "return_table_schema": null, "return_table": null, "return_columns": [], "volatility": "i"},
    {"schema": "public", "name": "order_set", "arg_types": ["numeric"], "arg_modes": null, "arg_names": ["min"],
     "n_defaults": 1, "return_type": "orders", "returns_set": true, "return_typtype": "c",
     "return_table_schema": "public", "return_table": "orders", "return_columns": [], "volatility": "s"},
    {"schema": "public", "name": "pairs", "arg_types": ["integer[]", "integer", "text"], "arg_modes": ["i", "t", "t"],
     "arg_names": ["ids", "k", "v"], "n_defaults": 0, "return_type": "record", "returns_set": true,
     "return_typtype": "p", "return_table_schema": null, "return_table": null, "return_columns": [], "volatility": "v"},
    {"schema": "public", "name": "ping", "arg_types": [], "arg_modes": null, "arg_names": null, "n_defaults": 0,
     "return_type": "void", "returns_set": false, "return_typtype": "p", "return_table_schema": null,
     "return_table": null, "return_columns": [], "volatility": "v"},
    {"schema": "public", "name": "take", "arg_types": ["jsonb"], "arg_modes": null, "arg_names": null, "n_defaults": 0,
     "return_type": "jsonb", "returns_set": false, "return_typtype": "b", "return_table_schema": null,
     "return_table": null, "return_columns": [], "volatility": "v"}
  ]
})json";

// The catalog JSON is parsed on the first call only. The function-local static then hands every
// case the same const cache, so planning in one case cannot affect another.
const schema::SchemaCache &cache()
{
    // The schema list matches the one-entry list that planOf passes to parseApiRequest.
    static const auto cached = schema::SchemaCache::fromCatalogJson(kCatalog, {"public"});
    return cached;
}

// This holds the parts of a raw request the cases set, with aggregate order method, path, query,
// body, prefer, accept. The cases fill it with brace lists in that order. Prefer and Accept hold
// string_views, so they must point at text that outlives planning; the cases use string literals.
struct Request
{
    Method method = Method::Get;
    std::string path;
    std::string query;
    std::string body;
    std::vector<std::string_view> prefer;
    std::optional<std::string_view> accept;
};

// The Request is copied into a RawRequest, parsed, then planned against the shared cache. A parse
// failure is recorded with ADD_FAILURE and returned as a PlanError with no details. Error cases
// therefore still fail visibly when the refusal comes from parsing rather than planning.
plan::Planned<plan::Plan> planOf(const Request &r)
{
    api_request::RawRequest raw;
    raw.method = r.method;
    raw.path = r.path;
    raw.query = r.query;
    raw.body = r.body;
    raw.prefer = r.prefer;
    raw.accept = r.accept;
    auto parsed = api_request::parseApiRequest(raw, {"public"});
    // get_if yields a pointer only when parsing produced an ApiError.
    if (auto *error = std::get_if<errors::ApiError>(&parsed)) {
        ADD_FAILURE() << "not parsed: " << error->message;
        return plan::PlanError{*error, std::nullopt};
    }
    // Only the ApiRequest alternative can remain at this point.
    return plan::planRequest(cache(), std::get<api_request::ApiRequest>(parsed));
}

// The expected parameters are db::Values built from string literals, so numbers such as limit 10
// are bound as text ("10"). P{} means the last statement binds nothing.
struct StatementCase
{
    // This becomes the test-name suffix through the naming lambda passed to
    // INSTANTIATE_TEST_SUITE_P. It must therefore be unique within the suite and use only letters,
    // digits and underscores.
    const char *name;
    Request request;
    std::vector<std::string> sql;  // the statements' text, in order
    std::vector<db::Value> params; // the last statement's parameters
};

// The fixture is empty and exists only to give TEST_P its parameter type. In the expected SQL, the
// root table is aliased t0, and each embed takes the next numbers in order of appearance as jN, xN
// and tN. One-to-many embeds are ordered by the child's primary key, e.g. items by order_id then
// line.
class Statements : public testing::TestWithParam<StatementCase>
{
};

// The test asserts that the request plans, builds SQL from the plan, and compares every
// statement's text in order. It compares only the last statement's parameters, so earlier
// statements' bindings go unchecked.
TEST_P(Statements, holdQuotedNamesAndBoundValues)
{
    const auto &c = GetParam();
    auto planned = planOf(c.request);
    // GoogleTest evaluates the streamed message only when the assertion fails. So
    // std::get<PlanError> is reached only when no plan came back.
    ASSERT_TRUE(std::holds_alternative<plan::Plan>(planned))
        << std::get<plan::PlanError>(planned).error.message;
    // Writes that return a representation are wrapped as "with _m as (... returning t0.*)", and
    // the read shape then selects from _m aliased t0. Set-returning calls bind named arguments
    // through json_to_record on one JSON parameter inside a _src CTE. Filters then apply to _src
    // as if it were a table.
    const auto query = sql::buildQuery(std::get<plan::Plan>(planned));
    std::vector<std::string> texts;
    for (const auto &statement : query.statements)
        texts.push_back(statement.sql);
    // For missing=default, the rows of insertMissingDefaultGroupsRowsByKeys split by key set. "a"
    // and "c" have only name and go into an insert listing ("name"); the row with id 7 goes into
    // one listing ("id", "name"). Columns a row omits therefore take their defaults. The GET call
    // of order_set is preceded by "set transaction read only", which none of the POST cases here
    // has.
    EXPECT_EQ(texts, c.sql);
    // This guards back() below, which is undefined on an empty vector. The text comparison above
    // would already have failed but does not stop the test.
    ASSERT_FALSE(query.statements.empty());
    // Worked example: name=ilike.*an* binds "%an%" as $1, and id=in.(1,2) binds the array literal
    // {"1","2"} as $2 under "= any". Limit 10 and offset 5 become $3 and $4. Where a count
    // subquery repeats the where clause, as with count=exact, each filter value is bound once per
    // use: cs.{a} appears as both $1 and $2.
    EXPECT_EQ(query.statements.back().params, c.params);
}

using P = std::vector<db::Value>;

// Every read returns one row of count slot, count(*), and JSON text aggregated over _r. The slot
// is null::bigint unless Prefer count=exact, which adds a subquery repeating the from, joins and
// where. The single-object Accept type takes json_agg(_r)->0 without the '[]' fallback. Scalar
// calls put 1::bigint in the count column, and the void call ping is a bare select.
INSTANTIATE_TEST_SUITE_P(
    RestPlans, Statements,
    testing::Values(
        StatementCase{
            "readWithFiltersOrderAndRange",
            {Method::Get,
             "customers",
             "select=id,n:name&name=ilike.*an*&id=in.(1,2)&order=name.desc.nullslast&limit=10&"
             "offset=5",
             "",
             {},
             {}},
            {"select null::bigint, count(*), coalesce(json_agg(_r), '[]')::text from (select "
             "t0.\"id\" as \"id\", t0.\"name\" as \"n\" from \"public\".\"customers\" t0 where "
             "(t0.\"name\" ilike $1) and (t0.\"id\" = any($2)) order by t0.\"name\" desc nulls "
             "last "
             "limit $3 offset $4) _r"},
            P{"%an%", "{\"1\",\"2\"}", "10", "5"}},
        StatementCase{
            "countedRead",
            {Method::Get, "customers", "select=id&tags=cs.%7Ba%7D", "", {"count=exact"}, {}},
            {"select (select count(*) from \"public\".\"customers\" t0 where (t0.\"tags\" @> $1)), "
             "count(*), coalesce(json_agg(_r), '[]')::text from (select t0.\"id\" as \"id\" from "
             "\"public\".\"customers\" t0 where (t0.\"tags\" @> $2)) _r"},
            P{"{a}", "{a}"}},
        StatementCase{
            "singleObjectRead",
            {Method::Get, "customers", "id=eq.1", "", {}, "application/vnd.pgrst.object+json"},
            {"select null::bigint, count(*), (json_agg(_r)->0)::text from (select t0.* from "
             "\"public\".\"customers\" t0 where (t0.\"id\" = $1)) _r"},
            P{"1"}},
        StatementCase{
            "manyToOneByHintAndOneToManyOrderedByKey",
            {Method::Get,
             "orders",
             "select=id,buyer:customers!customer_id(name),items(qty)",
             "",
             {},
             {}},
            {"select null::bigint, count(*), coalesce(json_agg(_r), '[]')::text from (select "
             "t0.\"id\" as \"id\", j1.v as \"buyer\", j2.v as \"items\" from \"public\".\"orders\" "
             "t0 left join lateral (select to_json(x3) as v from (select t4.\"name\" as \"name\" "
             "from \"public\".\"customers\" t4 where t4.\"id\" = t0.\"customer_id\") x3) j1 on "
             "true "
             "left join lateral (select coalesce(json_agg(x5), '[]') as v from (select t6.\"qty\" "
             "as \"qty\" from \"public\".\"items\" t6 where t6.\"order_id\" = t0.\"id\" order by "
             "t6.\"order_id\" asc, t6.\"line\" asc) x5) j2 on true) _r"},
            P{}},
        StatementCase{
            "innerEmbedFiltersParentsAndCount",
            {Method::Get,
             "customers",
             "select=id,orders!orders_customer_id_fkey!inner(id)&orders.total=gt.10&orders.limit=3",
             "",
             {"count=exact"},
             {}},
            {"select (select count(*) from \"public\".\"customers\" t0 inner join lateral (select "
             "coalesce(json_agg(x2), '[]') as v from (select t3.\"id\" as \"id\" from "
             "\"public\".\"orders\" t3 where t3.\"customer_id\" = t0.\"id\" and (t3.\"total\" > "
             "$1) "
             "order by t3.\"id\" asc limit $2) x2 having count(*) > 0) j1 on true), count(*), "
             "coalesce(json_agg(_r), '[]')::text from (select t0.\"id\" as \"id\", j1.v as "
             "\"orders\" from \"public\".\"customers\" t0 inner join lateral (select "
             "coalesce(json_agg(x2), '[]') as v from (select t3.\"id\" as \"id\" from "
             "\"public\".\"orders\" t3 where t3.\"customer_id\" = t0.\"id\" and (t3.\"total\" > "
             "$3) "
             "order by t3.\"id\" asc limit $4) x2 having count(*) > 0) j1 on true) _r"},
            P{"10", "3", "10", "3"}},
        StatementCase{
            "oneToOneEmbedIsAnObject",
            {Method::Get, "customers", "select=id,loyalty(points)", "", {}, {}},
            {"select null::bigint, count(*), coalesce(json_agg(_r), '[]')::text from (select "
             "t0.\"id\" as \"id\", j1.v as \"loyalty\" from \"public\".\"customers\" t0 left join "
             "lateral (select to_json(x2) as v from (select t3.\"points\" as \"points\" from "
             "\"public\".\"loyalty\" t3 where t3.\"customer_id\" = t0.\"id\") x2) j1 on true) _r"},
            P{}},
        StatementCase{
            "logicTreeAndCasts",
            {Method::Get,
             "customers",
             "select=id::text&or=(name.eq.a,and(id.gt.1,tags.not.is.null))",
             "",
             {},
             {}},
            {"select null::bigint, count(*), coalesce(json_agg(_r), '[]')::text from (select "
             "t0.\"id\"::text as \"id\" from \"public\".\"customers\" t0 where ((t0.\"name\" = $1) "
             "or ((t0.\"id\" > $2) and not (t0.\"tags\" is null)))) _r"},
            P{"a", "1"}},
        StatementCase{
            "namesAreQuoted",
            {Method::Get, "we\"ird", "select=%22a%22%22b%22&a%22b=eq.x", "", {}, {}},
            {"select null::bigint, count(*), coalesce(json_agg(_r), '[]')::text from (select "
             "t0.\"a\"\"b\" as \"a\"\"b\" from \"public\".\"we\"\"ird\" t0 where (t0.\"a\"\"b\" = "
             "$1)) _r"},
            P{"x"}},
        StatementCase{
            "insertMinimal",
            {Method::Post,
             "customers",
             "columns=%22name%22,%22tags%22",
             "[{\"name\":\"a\"}]",
             {},
             {}},
            {"insert into \"public\".\"customers\" as t0 (\"name\", \"tags\") select _p.\"name\", "
             "_p.\"tags\" from json_populate_recordset(null::\"public\".\"customers\", $1::json) "
             "_p"},
            P{"[{\"name\":\"a\"}]"}},
        StatementCase{"insertOfEmptyObjectTakesDefaults",
                      {Method::Post, "customers", "", "{}", {}, {}},
                      {"insert into \"public\".\"customers\" as t0 select  from "
                       "json_populate_recordset(null::\"public\".\"customers\", $1::json) _p"},
                      P{"[{}]"}},
        StatementCase{
            "upsertWithRepresentation",
            {Method::Post,
             "customers",
             "on_conflict=id&select=id",
             "{\"id\":1,\"name\":\"a\"}",
             {"return=representation", "resolution=merge-duplicates"},
             {}},
            {"with _m as (insert into \"public\".\"customers\" as t0 (\"id\", \"name\") select "
             "_p.\"id\", _p.\"name\" from json_populate_recordset(null::\"public\".\"customers\", "
             "$1::json) _p on conflict (\"id\") do update set \"name\" = excluded.\"name\" "
             "returning t0.*) select null::bigint, count(*), coalesce(json_agg(_r), '[]')::text "
             "from (select t0.\"id\" as \"id\" from _m t0) _r"},
            P{"[{\"id\":1,\"name\":\"a\"}]"}},
        StatementCase{
            "insertMissingDefaultGroupsRowsByKeys",
            {Method::Post,
             "customers",
             "",
             "[{\"name\":\"a\"},{\"name\":\"b\",\"id\":7},{\"name\":\"c\"}]",
             {"missing=default"},
             {}},
            {"insert into \"public\".\"customers\" as t0 (\"name\") select _p.\"name\" from "
             "json_populate_recordset(null::\"public\".\"customers\", $1::json) _p",
             "insert into \"public\".\"customers\" as t0 (\"id\", \"name\") select _p.\"id\", "
             "_p.\"name\" from json_populate_recordset(null::\"public\".\"customers\", $1::json) "
             "_p"},
            P{"[{\"name\":\"b\",\"id\":7}]"}},
        // Rows are regrouped from the text as sent, never re-serialised: strings holding
        // brackets, commas and escaped quotes, and nested values, must come through unchanged.
        StatementCase{
            "insertMissingDefaultKeepsEachRowsText",
            {Method::Post,
             "customers",
             "",
             "[ {\"name\":\"a,]}\\\"[\"} , {\"id\":[[1],{\"x\":\"}\"}],\"name\":\"b\"},"
             "{\"name\":\"c\" }\n]",
             {"missing=default"},
             {}},
            {"insert into \"public\".\"customers\" as t0 (\"name\") select _p.\"name\" from "
             "json_populate_recordset(null::\"public\".\"customers\", $1::json) _p",
             "insert into \"public\".\"customers\" as t0 (\"id\", \"name\") select _p.\"id\", "
             "_p.\"name\" from json_populate_recordset(null::\"public\".\"customers\", $1::json) "
             "_p"},
            P{"[{\"id\":[[1],{\"x\":\"}\"}],\"name\":\"b\"}]"}},
        StatementCase{"updateWithFilters",
                      {Method::Patch, "orders", "id=eq.1&total=lt.5", "{\"total\":2}", {}, {}},
                      {"update \"public\".\"orders\" as t0 set \"total\" = _p.\"total\" from "
                       "json_populate_record(null::\"public\".\"orders\", $1::json) _p where "
                       "(t0.\"id\" = $2) "
                       "and (t0.\"total\" < $3)"},
                      P{"{\"total\":2}", "1", "5"}},
        StatementCase{
            "deleteReturningEmbed",
            {Method::Delete,
             "orders",
             "id=eq.1&select=id,items(qty)",
             "",
             {"return=representation"},
             {}},
            {"with _m as (delete from \"public\".\"orders\" as t0 where (t0.\"id\" = $1) returning "
             "t0.*) select null::bigint, count(*), coalesce(json_agg(_r), '[]')::text from (select "
             "t0.\"id\" as \"id\", j1.v as \"items\" from _m t0 left join lateral (select "
             "coalesce(json_agg(x2), '[]') as v from (select t3.\"qty\" as \"qty\" from "
             "\"public\".\"items\" t3 where t3.\"order_id\" = t0.\"id\" order by t3.\"order_id\" "
             "asc, t3.\"line\" asc) x2) j1 on true) _r"},
            P{"1"}},
        StatementCase{
            "scalarCallWithNamedArguments",
            {Method::Post, "rpc/add", "", "{\"a\":1}", {}, {}},
            {"select null::bigint, 1::bigint, to_json(\"public\".\"add\"(\"a\" := _a.\"a\"))::text "
             "from json_to_record($1::json) as _a(\"a\" integer)"},
            P{"{\"a\":1}"}},
        StatementCase{"overloadChosenByArgumentNames",
                      {Method::Post, "rpc/add", "", "{\"label\":\"x\"}", {}, {}},
                      {"select null::bigint, 1::bigint, to_json(\"public\".\"add\"(\"label\" := "
                       "_a.\"label\"))::text from json_to_record($1::json) as _a(\"label\" text)"},
                      P{"{\"label\":\"x\"}"}},
        StatementCase{
            "setOfRowsWithSelectAndFilterThroughGet",
            {Method::Get, "rpc/order_set", "select=id,total&total=gt.6&min=1", "", {}, {}},
            {"set transaction read only",
             "with _src as (select _f.* from json_to_record($1::json) as _a(\"min\" numeric) cross "
             "join lateral \"public\".\"order_set\"(\"min\" := _a.\"min\") _f) select "
             "null::bigint, "
             "count(*), coalesce(json_agg(_r), '[]')::text from (select t0.\"id\" as \"id\", "
             "t0.\"total\" as \"total\" from _src t0 where (t0.\"total\" > $2)) _r"},
            P{"{\"min\":\"1\"}", "6"}},
        StatementCase{
            "tableResultColumns",
            {Method::Post, "rpc/pairs", "select=v&k=eq.1", "{\"ids\":[1,2]}", {}, {}},
            {"with _src as (select _f.* from json_to_record($1::json) as _a(\"ids\" integer[]) "
             "cross join lateral \"public\".\"pairs\"(\"ids\" := _a.\"ids\") _f) select "
             "null::bigint, count(*), coalesce(json_agg(_r), '[]')::text from (select t0.\"v\" as "
             "\"v\" from _src t0 where (t0.\"k\" = $2)) _r"},
            P{"{\"ids\":[1,2]}", "1"}},
        StatementCase{"voidCall",
                      {Method::Post, "rpc/ping", "", "", {}, {}},
                      {"select \"public\".\"ping\"()"},
                      P{}},
        StatementCase{
            "singleUnnamedJsonArgument",
            {Method::Post, "rpc/take", "", "{\"any\":[1]}", {}, {}},
            {"select null::bigint, 1::bigint, to_json(\"public\".\"take\"($1::jsonb))::text"},
            P{"{\"any\":[1]}"}}),
    [](const testing::TestParamInfo<StatementCase> &p) { return std::string(p.param.name); });

// The expected status, code and exact message of a refusal. The 42703 and 42704 codes are the
// PostgreSQL SQLSTATEs for an undefined column and an undefined object; the PGRST codes are the
// server's own.
struct ErrorCase
{
    // This is the test-name suffix and follows the same naming rule as StatementCase::name.
    const char *name;
    Request request;
    int status;
    std::string code;
    std::string message;
};

class PlanErrors : public testing::TestWithParam<ErrorCase>
{
};

// Only status, code and message are compared. Details and hint are checked separately in the
// AmbiguousEmbedding test.
TEST_P(PlanErrors, answerWithPostgrestCodes)
{
    const auto &c = GetParam();
    auto planned = planOf(c.request);
    // Nothing is streamed here, so a request that unexpectedly plans fails without showing the
    // plan.
    ASSERT_TRUE(std::holds_alternative<plan::PlanError>(planned));
    const auto &error = std::get<plan::PlanError>(planned).error;
    // Status 404 marks a missing table or function. Status 300 marks an embedding that matches
    // several relationships. Status 400 covers unknown columns, casts, relationships and body
    // keys.
    EXPECT_EQ(error.status, c.status);
    // PGRST204 is used for an unknown key in columns= or in the body, on POST and PATCH alike.
    // PGRST102 is used when the body's objects have different key sets and no columns= fixes the
    // list. PGRST100 is used for an upsert on we"ird, whose primary_key is empty, without
    // on_conflict.
    EXPECT_EQ(error.code, c.code);
    // Function messages list the argument names that were sent. With only b=1, neither overload of
    // add matches: (a, b) has one default, which covers b but not a, and the other overload takes
    // only label. The message is therefore public.add(b).
    EXPECT_EQ(error.message, c.message);
}

// Unknown names are refused wherever they appear: select, embed, logic tree, order, on_conflict
// and a function's result columns. Each reports the owning table or function name, as in
// customers.nope or pairs.nope. items has no key to customers, so no relationship exists. orders
// has two keys to customers, customer_id and seller_id, so an unhinted embed is ambiguous and a
// hint matching neither finds nothing.
INSTANTIATE_TEST_SUITE_P(
    RestPlans, PlanErrors,
    testing::Values(
        ErrorCase{"unknownTable",
                  {Method::Get, "nope", "", "", {}, {}},
                  404,
                  "PGRST205",
                  "Could not find the table 'public.nope' in the schema cache"},
        ErrorCase{"unknownSelectedColumn",
                  {Method::Get, "customers", "select=id,nope", "", {}, {}},
                  400,
                  "42703",
                  "column customers.nope does not exist"},
        ErrorCase{"unknownEmbeddedColumn",
                  {Method::Get, "orders", "select=customers!customer_id(nope)", "", {}, {}},
                  400,
                  "42703",
                  "column customers.nope does not exist"},
        ErrorCase{"unknownFilterColumnInLogicTree",
                  {Method::Get, "customers", "or=(id.eq.1,nope.eq.2)", "", {}, {}},
                  400,
                  "42703",
                  "column customers.nope does not exist"},
        ErrorCase{"unknownOrderColumn",
                  {Method::Get, "customers", "order=nope", "", {}, {}},
                  400,
                  "42703",
                  "column customers.nope does not exist"},
        ErrorCase{"unknownCast",
                  {Method::Get, "customers", "select=id::regclass", "", {}, {}},
                  400,
                  "42704",
                  "type \"regclass\" does not exist"},
        ErrorCase{
            "noRelationship",
            {Method::Get, "items", "select=customers(id)", "", {}, {}},
            400,
            "PGRST200",
            "Could not find a relationship between 'items' and 'customers' in the schema cache"},
        ErrorCase{
            "hintMatchingNothing",
            {Method::Get, "orders", "select=customers!nope(id)", "", {}, {}},
            400,
            "PGRST200",
            "Could not find a relationship between 'orders' and 'customers' in the schema cache"},
        ErrorCase{"ambiguousEmbedding",
                  {Method::Get, "orders", "select=customers(id)", "", {}, {}},
                  300,
                  "PGRST201",
                  "Could not embed because more than one relationship was found for 'orders' and "
                  "'customers'"},
        ErrorCase{"filterOnRelationNotSelected",
                  {Method::Get, "customers", "loyalty.points=gt.1", "", {}, {}},
                  400,
                  "PGRST108",
                  "'loyalty' is not an embedded resource in this request"},
        ErrorCase{"unknownColumnInColumns",
                  {Method::Post, "customers", "columns=name,nope", "[{}]", {}, {}},
                  400,
                  "PGRST204",
                  "Could not find the 'nope' column of 'customers' in the schema cache"},
        ErrorCase{"unknownKeyInBody",
                  {Method::Post, "customers", "", "{\"nope\":1}", {}, {}},
                  400,
                  "PGRST204",
                  "Could not find the 'nope' column of 'customers' in the schema cache"},
        ErrorCase{"unknownKeyInPatch",
                  {Method::Patch, "customers", "id=eq.1", "{\"nope\":1}", {}, {}},
                  400,
                  "PGRST204",
                  "Could not find the 'nope' column of 'customers' in the schema cache"},
        ErrorCase{"keysDifferWithoutColumns",
                  {Method::Post, "customers", "", "[{\"name\":\"a\"},{\"tags\":null}]", {}, {}},
                  400,
                  "PGRST102",
                  "All object keys must match"},
        ErrorCase{"unknownConflictColumn",
                  {Method::Post,
                   "customers",
                   "on_conflict=nope",
                   "{}",
                   {"resolution=merge-duplicates"},
                   {}},
                  400,
                  "42703",
                  "column customers.nope does not exist"},
        ErrorCase{"upsertWithoutKey",
                  {Method::Post, "we\"ird", "", "{}", {"resolution=merge-duplicates"}, {}},
                  400,
                  "PGRST100",
                  "An upsert needs on_conflict or a primary key on 'we\"ird'"},
        ErrorCase{"unknownFunction",
                  {Method::Post, "rpc/nope", "", "{\"a\":1}", {}, {}},
                  404,
                  "PGRST202",
                  "Could not find the function public.nope(a) in the schema cache"},
        ErrorCase{"unknownArgumentName",
                  {Method::Post, "rpc/add", "", "{\"a\":1,\"zz\":2}", {}, {}},
                  404,
                  "PGRST202",
                  "Could not find the function public.add(a, zz) in the schema cache"},
        ErrorCase{"missingRequiredArgument",
                  {Method::Get, "rpc/add", "b=1", "", {}, {}},
                  404,
                  "PGRST202",
                  "Could not find the function public.add(b) in the schema cache"},
        ErrorCase{"unknownResultColumn",
                  {Method::Post, "rpc/pairs", "select=nope", "{\"ids\":[]}", {}, {}},
                  400,
                  "42703",
                  "column pairs.nope does not exist"}),
    [](const testing::TestParamInfo<ErrorCase> &p) { return std::string(p.param.name); });

// The ambiguity also holds from the customers side, where both foreign keys make orders a
// one-to-many child. The error then lists each candidate and suggests the name!fkey forms that
// pick one.
TEST(AmbiguousEmbedding, listsEveryCandidateWithItsHint)
{
    auto planned = planOf(Request{Method::Get, "customers", "select=orders(id)", "", {}, {}});
    ASSERT_TRUE(std::holds_alternative<plan::PlanError>(planned));
    const auto &error = std::get<plan::PlanError>(planned);
    // details is optional, so asserting first keeps the dereference below from reading an empty
    // optional.
    ASSERT_TRUE(error.details.has_value());
    // The comparison is between parsed JSON values, so whitespace does not matter. The candidate
    // array's order does, and here it follows the two orders keys as the catalog lists them.
    EXPECT_EQ(*error.details, nlohmann::json::parse(R"json([
      {"cardinality": "one-to-many", "embedding": "customers with orders",
       "relationship": "orders_customer_id_fkey using customers(id) and orders(customer_id)"},
      {"cardinality": "one-to-many", "embedding": "customers with orders",
       "relationship": "orders_seller_id_fkey using customers(id) and orders(seller_id)"}])json"));
    // The hint offers each candidate as 'orders!<constraint name>' in the same order as the
    // details array.
    EXPECT_EQ(
        error.error.hint,
        "Try changing 'orders' to one of the following: 'orders!orders_customer_id_fkey', "
        "'orders!orders_seller_id_fkey'. Find the desired relationship in the 'details' key.");
}

// Quoting wraps the name in double quotes and doubles each inner quote. A name carrying "; drop
// table t; --" therefore stays a single identifier.
TEST(Identifiers, areQuotedWithInnerQuotesDoubledAndNulRefused)
{
    EXPECT_EQ(sql::quoteIdent("plain"), "\"plain\"");
    EXPECT_EQ(sql::quoteIdent("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(sql::quoteIdent("x\"; drop table t; --"), "\"x\"\"; drop table t; --\"");
    // The length constructor keeps the embedded NUL. The const char* constructor would stop at it
    // and produce just "a".
    EXPECT_THROW(sql::quoteIdent(std::string("a\0b", 3)), std::invalid_argument);
}

} // namespace
