// A whole /rest/v1 request (method, path and query, Accept, profile and Prefer headers, body)
// through the steps the REST handler takes before it needs the database: the request reader, the
// planner against a fixed schema cache, and the statement builder. A POST with
// `Prefer: missing=default` is where the planner walks the client's rows.
//
// The input is written in the compact form of repeat_input.h: "\x1b{N:T}" stands for N copies of
// T, so a few bytes can nest a body thousands of levels deep, and the custom mutator below wraps
// a value of the body in many arrays or objects now and then. A plain input means itself.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "api_request/api_request.h"
#include "fuzz_check.h"
#include "plan/planner.h"
#include "raw_message.h"
#include "repeat_input.h"
#include "schema_cache/schema_cache.h"
#include "sql/query_builder.h"

namespace {

using namespace vendimo;

// A few tables of the application's shape: two keys from sales to profiles (so embeds need a
// hint), a to-one and a to-many relation, a composite key, an array column and the three kinds
// of function result.
const char *kCatalog = R"json({
  "tables": [
    {"schema": "public", "name": "app_config", "is_view": false, "primary_key": ["id"], "columns": [
      {"name": "id", "type": "integer", "base_type": "int4", "is_array": false, "nullable": false, "has_default": true, "generated": false},
      {"name": "maintenance_message", "type": "text", "base_type": "text", "is_array": false, "nullable": true, "has_default": false, "generated": false},
      {"name": "settings", "type": "jsonb", "base_type": "jsonb", "is_array": false, "nullable": true, "has_default": true, "generated": false}]},
    {"schema": "public", "name": "organizations", "is_view": false, "primary_key": ["id"], "columns": [
      {"name": "id", "type": "uuid", "base_type": "uuid", "is_array": false, "nullable": false, "has_default": true, "generated": false},
      {"name": "name", "type": "text", "base_type": "text", "is_array": false, "nullable": false, "has_default": false, "generated": false},
      {"name": "owner_user_id", "type": "uuid", "base_type": "uuid", "is_array": false, "nullable": true, "has_default": false, "generated": false}]},
    {"schema": "public", "name": "profiles", "is_view": false, "primary_key": ["id"], "columns": [
      {"name": "id", "type": "uuid", "base_type": "uuid", "is_array": false, "nullable": false, "has_default": false, "generated": false},
      {"name": "organization_id", "type": "uuid", "base_type": "uuid", "is_array": false, "nullable": true, "has_default": false, "generated": false},
      {"name": "name", "type": "text", "base_type": "text", "is_array": false, "nullable": false, "has_default": false, "generated": false},
      {"name": "photo_path", "type": "text", "base_type": "text", "is_array": false, "nullable": true, "has_default": false, "generated": false}]},
    {"schema": "public", "name": "products", "is_view": false, "primary_key": ["id"], "columns": [
      {"name": "id", "type": "uuid", "base_type": "uuid", "is_array": false, "nullable": false, "has_default": true, "generated": false},
      {"name": "name", "type": "text", "base_type": "text", "is_array": false, "nullable": false, "has_default": false, "generated": false},
      {"name": "price", "type": "numeric(14,2)", "base_type": "numeric", "is_array": false, "nullable": false, "has_default": true, "generated": false},
      {"name": "tags", "type": "text[]", "base_type": "_text", "is_array": true, "nullable": true, "has_default": false, "generated": false},
      {"name": "search", "type": "tsvector", "base_type": "tsvector", "is_array": false, "nullable": true, "has_default": false, "generated": true}]},
    {"schema": "public", "name": "sales", "is_view": false, "primary_key": ["id"], "columns": [
      {"name": "id", "type": "uuid", "base_type": "uuid", "is_array": false, "nullable": false, "has_default": true, "generated": false},
      {"name": "organization_id", "type": "uuid", "base_type": "uuid", "is_array": false, "nullable": false, "has_default": false, "generated": false},
      {"name": "created_by", "type": "uuid", "base_type": "uuid", "is_array": false, "nullable": true, "has_default": false, "generated": false},
      {"name": "cancelled_by", "type": "uuid", "base_type": "uuid", "is_array": false, "nullable": true, "has_default": false, "generated": false},
      {"name": "total", "type": "numeric(14,2)", "base_type": "numeric", "is_array": false, "nullable": false, "has_default": true, "generated": false},
      {"name": "created_at", "type": "timestamp with time zone", "base_type": "timestamptz", "is_array": false, "nullable": false, "has_default": true, "generated": false}]},
    {"schema": "public", "name": "sale_items", "is_view": false, "primary_key": ["sale_id", "line"], "columns": [
      {"name": "sale_id", "type": "uuid", "base_type": "uuid", "is_array": false, "nullable": false, "has_default": false, "generated": false},
      {"name": "line", "type": "integer", "base_type": "int4", "is_array": false, "nullable": false, "has_default": false, "generated": false},
      {"name": "product_id", "type": "uuid", "base_type": "uuid", "is_array": false, "nullable": false, "has_default": false, "generated": false},
      {"name": "quantity", "type": "numeric(14,3)", "base_type": "numeric", "is_array": false, "nullable": false, "has_default": false, "generated": false}]},
    {"schema": "public", "name": "sales_summary", "is_view": true, "primary_key": [], "columns": [
      {"name": "organization_id", "type": "uuid", "base_type": "uuid", "is_array": false, "nullable": true, "has_default": false, "generated": false},
      {"name": "day", "type": "date", "base_type": "date", "is_array": false, "nullable": true, "has_default": false, "generated": false},
      {"name": "total", "type": "numeric", "base_type": "numeric", "is_array": false, "nullable": true, "has_default": false, "generated": false}]}
  ],
  "foreign_keys": [
    {"name": "profiles_organization_id_fkey", "schema": "public", "table": "profiles", "columns": ["organization_id"],
     "ref_schema": "public", "ref_table": "organizations", "ref_columns": ["id"]},
    {"name": "organizations_owner_user_id_fkey", "schema": "public", "table": "organizations", "columns": ["owner_user_id"],
     "ref_schema": "public", "ref_table": "profiles", "ref_columns": ["id"]},
    {"name": "sales_organization_id_fkey", "schema": "public", "table": "sales", "columns": ["organization_id"],
     "ref_schema": "public", "ref_table": "organizations", "ref_columns": ["id"]},
    {"name": "sales_created_by_profiles_fkey", "schema": "public", "table": "sales", "columns": ["created_by"],
     "ref_schema": "public", "ref_table": "profiles", "ref_columns": ["id"]},
    {"name": "sales_cancelled_by_profiles_fkey", "schema": "public", "table": "sales", "columns": ["cancelled_by"],
     "ref_schema": "public", "ref_table": "profiles", "ref_columns": ["id"]},
    {"name": "sale_items_sale_id_fkey", "schema": "public", "table": "sale_items", "columns": ["sale_id"],
     "ref_schema": "public", "ref_table": "sales", "ref_columns": ["id"]},
    {"name": "sale_items_product_id_fkey", "schema": "public", "table": "sale_items", "columns": ["product_id"],
     "ref_schema": "public", "ref_table": "products", "ref_columns": ["id"]}
  ],
  "functions": [
    {"schema": "public", "name": "create_sale", "arg_types": ["jsonb", "text"], "arg_modes": null, "arg_names": ["p_items", "p_payment"],
     "n_defaults": 1, "return_type": "uuid", "returns_set": false, "return_typtype": "b",
     "return_table_schema": null, "return_table": null, "return_columns": [], "volatility": "v"},
    {"schema": "public", "name": "low_stock", "arg_types": ["integer"], "arg_modes": null, "arg_names": ["p_limit"],
     "n_defaults": 1, "return_type": "products", "returns_set": true, "return_typtype": "c",
     "return_table_schema": "public", "return_table": "products", "return_columns": [], "volatility": "s"},
    {"schema": "public", "name": "daily_totals", "arg_types": ["date", "date", "date", "numeric"], "arg_modes": ["i", "i", "t", "t"],
     "arg_names": ["p_from", "p_to", "day", "total"], "n_defaults": 0, "return_type": "record", "returns_set": true,
     "return_typtype": "p", "return_table_schema": null, "return_table": null, "return_columns": [], "volatility": "s"},
    {"schema": "public", "name": "dismiss_notification", "arg_types": ["uuid"], "arg_modes": null, "arg_names": ["p_id"],
     "n_defaults": 0, "return_type": "void", "returns_set": false, "return_typtype": "p", "return_table_schema": null,
     "return_table": null, "return_columns": [], "volatility": "v"}
  ]
})json";

// Built once on the first call and shared by every input; only the "public" and "api" schemas are
// exposed to requests.
const schema::SchemaCache &cache()
{
    static const auto cached = schema::SchemaCache::fromCatalogJson(kCatalog, {"public", "api"});
    return cached;
}

// Header names compare case-insensitively in ASCII. The size check comes first, so std::equal
// never reads past `wanted`: "Prefer" matches "prefer", and "Prefers" fails on length. The lambda
// takes unsigned char, so std::tolower never receives a negative value.
bool namedAs(std::string_view name, std::string_view wanted)
{
    return name.size() == wanted.size()
           && std::equal(
               name.begin(), name.end(), wanted.begin(),
               [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

// Parse, plan, then build, as the handler does. A stage that rejects the input returns the
// alternative of its variant, and that ends the run quietly, since a rejected request is a valid
// outcome. Only the checks between stages can fail the run.
void readAndPlan(const api_request::RawRequest &raw)
{
    const auto parsed = api_request::parseApiRequest(raw, cache().schemas);
    const auto *request = std::get_if<api_request::ApiRequest>(&parsed);
    if (!request) {
        return;
    }
    // A request that parses always carries a non-empty select list; the planner relies on this.
    FUZZ_CHECK(!request->select.empty());
    const auto planned = plan::planRequest(cache(), *request);
    const auto *plan = std::get_if<plan::Plan>(&planned);
    if (!plan) {
        return;
    }
    // buildQuery signals an unusable name with std::invalid_argument; that is an expected answer,
    // so the exception is swallowed and only the NUL check counts.
    try {
        for (const auto &statement : sql::buildQuery(*plan).statements) {
            // PostgreSQL reads a statement's text up to the first NUL: what follows would vanish.
            FUZZ_CHECK(statement.sql.find('\0') == std::string::npos);
        }
    } catch (const std::invalid_argument &) {
        // The handler answers 400 for a name PostgreSQL cannot hold.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Kept between runs so the expanded input reuses one buffer instead of allocating on every
    // call.
    static std::string input;
    fuzz::expandRepeats(std::string_view(reinterpret_cast<const char *>(data), size), input);
    const auto message = fuzz::splitMessage(input);

    // "POST /rest/v1/sales?select=id", as on the wire.
    const auto space = message.requestLine.find(' ');
    // The method is the text before the first space; with no space, substr(0, npos) is the whole
    // line, and the npos test below rejects it before `space + 1` is used.
    const auto method = api_request::methodNamed(message.requestLine.substr(0, space));
    if (!method || space == std::string_view::npos) {
        return 0;
    }
    auto target = message.requestLine.substr(space + 1);
    constexpr std::string_view kPrefix = "/rest/v1/";
    // The "/rest/v1/" prefix is optional: a target without it is used as it stands.
    if (target.starts_with(kPrefix)) {
        target.remove_prefix(kPrefix.size());
    }
    // Splits at the first '?': "sales?select=id" gives path "sales" and query "select=id"; with no
    // '?', the query is empty.
    const auto mark = target.find('?');

    api_request::RawRequest raw;
    raw.method = *method;
    raw.path = target.substr(0, mark);
    raw.query = mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
    raw.body = message.body;
    // Every Prefer header is kept in order; a later Accept or profile header overwrites an earlier
    // one, and other headers are ignored.
    for (const auto &[name, value] : message.headers) {
        if (namedAs(name, "prefer")) {
            raw.prefer.push_back(value);
        } else if (namedAs(name, "accept")) {
            raw.accept = value;
        } else if (namedAs(name, "accept-profile")) {
            raw.acceptProfile = value;
        } else if (namedAs(name, "content-profile")) {
            raw.contentProfile = value;
        }
    }

    // The whole pipeline runs inside fuzz::asHandler.
    fuzz::asHandler([&] { readAndPlan(raw); });
    return 0;
}

// The lambda tells mutateWithWraps where the body starts, so wraps are added only to the body.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed)
{
    // The body, where wrapping reaches the planner, starts after the head's blank line.
    return fuzz::mutateWithWraps(data, size, maxSize, seed, [](std::string_view text) {
        const auto blank = text.find("\n\n");
        const auto crlf = text.find("\r\n\r\n");
        // The body starts after whichever head end comes first. In "GET /x\r\n\r\n{}" there is no
        // "\n\n", and the CRLF end at 6 gives 10, the start of "{}". In "A\n\nB" the blank line
        // gives 3. With neither, the offset is the text's size, meaning no body.
        return std::min(blank == std::string_view::npos ? text.size() : blank + 2,
                        crlf == std::string_view::npos ? text.size() : crlf + 4);
    });
}
