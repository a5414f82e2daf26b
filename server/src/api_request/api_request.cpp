/*
 * Turns a RawRequest into an ApiRequest, or into the first ApiError it meets, in a fixed order. It
 * resolves the path target (a table, or rpc/<function>), refuses PATCH and DELETE on functions,
 * then reads the schema from the profile headers, the Accept type and Prefer. It then applies each
 * query parameter, adds the default select and checks ranges on mutations, and reads the body
 * last. applyParam dispatches on the parameter key: reserved whole keys first, then the last
 * dot-separated segment, with the segments before it as the embed path. One FilterBudget spans
 * every parameter, so conditions are counted across the whole query.
 */
#include "api_request/api_request.h"

#include <algorithm>
#include <charconv>

#include "api_request/filter_parser.h"
#include "api_request/order_parser.h"
#include "api_request/preferences.h"
#include "http/query_string.h"
#include "api_request/select_parser.h"
#include "http/json_body.h"

namespace vendimo::api_request {
namespace {

// Splits at every dot and keeps empty segments: "a.b.order" gives {"a","b","order"}, "limit" gives
// {"limit"} and "" gives {""}. The result is never empty, which applyParam relies on when it takes
// back().
std::vector<std::string> splitKey(std::string_view key)
{
    std::vector<std::string> parts;
    while (true) {
        const auto dot = key.find('.');
        parts.emplace_back(key.substr(0, dot));
        if (dot == std::string_view::npos) {
            break;
        }
        key.remove_prefix(dot + 1);
    }
    return parts;
}

// A path segment: percent escapes decoded, '+' kept (it means a space only in queries).
std::string decodePathSegment(std::string_view segment)
{
    // Rewriting '+' as %2B before decoding makes it come out as a literal '+'.
    std::string protectedPlus;
    for (char c : segment) {
        if (c == '+') {
            protectedPlus += "%2B";
        } else {
            protectedPlus.push_back(c);
        }
    }
    return http::percentDecode(protectedPlus);
}

std::optional<std::int64_t> nonNegative(std::string_view text)
{
    // from_chars refuses a leading '+', trailing text ("10x") and overflow; it accepts "-0" as 0,
    // which passes the sign check.
    std::int64_t value = 0;
    const auto end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || value < 0) {
        return std::nullopt;
    }
    return value;
}

// `"a","b"` or `a,b`: names, unquoted.
std::optional<std::vector<std::string>> nameList(std::string_view text)
{
    // Spaces are stripped from every name, quoted or not: `a, b` gives "a","b" and `"first name"`
    // gives "firstname". A quoted name may hold commas but no escapes and must be followed by a
    // comma or the end. Empty text, an empty item ("a,,b") or a trailing comma all give nullopt.
    std::vector<std::string> names;
    while (true) {
        std::string name;
        if (!text.empty() && text.front() == '"') {
            const auto close = text.find('"', 1);
            if (close == std::string_view::npos) {
                return std::nullopt;
            }
            name = std::string(text.substr(1, close - 1));
            text.remove_prefix(close + 1);
        } else {
            const auto comma = text.find(',');
            name = std::string(text.substr(0, comma));
            text.remove_prefix(comma == std::string_view::npos ? text.size() : comma);
        }
        name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
        if (name.empty()) {
            return std::nullopt;
        }
        names.push_back(std::move(name));
        if (text.empty()) {
            return names;
        }
        if (text.front() != ',') {
            return std::nullopt;
        }
        text.remove_prefix(1);
    }
}

// Finds the entry for an embed path, or appends one with neither bound set, so `limit=5&offset=10`
// on the same path fill one entry.
PathRange &rangeFor(ApiRequest &request, const EmbedPath &path)
{
    for (auto &range : request.ranges) {
        if (range.path == path) {
            return range;
        }
    }
    return request.ranges.emplace_back(PathRange{path, std::nullopt, std::nullopt});
}

std::optional<errors::ApiError>
schemaOf(const RawRequest &raw, const std::vector<std::string> &schemas, std::string &schema)
{
    // Reads use Accept-Profile and writes use Content-Profile. A missing or empty profile means
    // the first exposed schema, or "public" when none are exposed. A named profile must match an
    // exposed schema exactly, otherwise the error lists them, e.g. "api, public". `schema` is set
    // even when an error is returned.
    const bool read = raw.method == Method::Get || raw.method == Method::Head;
    const auto profile = read ? raw.acceptProfile : raw.contentProfile;
    if (!profile || profile->empty()) {
        schema = schemas.empty() ? std::string("public") : schemas.front();
        return std::nullopt;
    }
    schema = std::string(*profile);
    if (std::find(schemas.begin(), schemas.end(), schema) != schemas.end()) {
        return std::nullopt;
    }
    std::string exposed;
    for (const auto &s : schemas) {
        exposed += (exposed.empty() ? "" : ", ") + s;
    }
    return errors::invalidSchema(schema, exposed);
}

// Accept: JSON (an array), the single-object type, or anything; other types are refused.
std::optional<errors::ApiError> acceptOf(std::optional<std::string_view> accept, bool &singular)
{
    // Matching is by substring, so "text/html, application/json" passes. The single-object type is
    // checked first, so it wins even when JSON is listed too. A missing or empty Accept means a
    // JSON array.
    singular = false;
    if (!accept || accept->empty()) {
        return std::nullopt;
    }
    if (accept->find("application/vnd.pgrst.object") != std::string_view::npos) {
        singular = true;
        return std::nullopt;
    }
    for (std::string_view acceptable : {"application/json", "*/*", "application/*"}) {
        if (accept->find(acceptable) != std::string_view::npos) {
            return std::nullopt;
        }
    }
    return errors::unacceptableMediaType(*accept);
}

std::optional<errors::ApiError> payloadOf(const RawRequest &raw, bool rpc,
                                          std::optional<Payload> &payload)
{
    // Only POST and PATCH get a payload; for other methods it stays unset whatever the body holds.
    const bool writes = raw.method == Method::Post || raw.method == Method::Patch;
    if (!writes) {
        return std::nullopt;
    }
    Payload parsed;
    // A whitespace-only body is refused for POST on a table. For PATCH or a function call it
    // stands for an empty object, so the text "{}" and the JSON agree.
    if (raw.body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        if (raw.method == Method::Post && !rpc) {
            return errors::badBody("Empty or invalid json");
        }
        parsed.text = "{}";
        parsed.json = nlohmann::json::object();
        payload = std::move(parsed);
        return std::nullopt;
    }
    auto read = http::parseClientJson(raw.body);
    if (!read.value) {
        return errors::badBody(read.refusal == http::JsonRefusal::TooDeep
                                   ? "The JSON body is nested deeper than "
                                         + std::to_string(http::maxJsonDepth) + " levels"
                                   : "Empty or invalid json");
    }
    parsed.json = std::move(*read.value);
    // Function calls and PATCH need an object; POST on a table may also send an array, each of
    // whose elements must be an object.
    const bool shapeOk = rpc || raw.method == Method::Patch
                             ? parsed.json.is_object()
                             : parsed.json.is_object() || parsed.json.is_array();
    if (!shapeOk) {
        return errors::badBody(
            rpc ? "The request body must be a JSON object of named arguments"
                : "The request body must be a JSON object or an array of objects");
    }
    if (parsed.json.is_array()) {
        for (const auto &row : parsed.json) {
            if (!row.is_object()) {
                return errors::badBody(
                    "The request body must be a JSON object or an array of objects");
            }
        }
    }
    // The text keeps the body's original bytes, not a reserialisation of the parsed JSON.
    parsed.text = std::string(raw.body);
    payload = std::move(parsed);
    return std::nullopt;
}

std::optional<errors::ApiError> targetOf(std::string_view path, ApiRequest &request)
{
    // After an optional "rpc/" the rest must be one non-empty segment: "rpc/" or "a/b" give
    // notFound. Decoding comes after the slash check, so an encoded %2F stays part of the name.
    if (path.substr(0, 4) == "rpc/") {
        request.rpc = true;
        path.remove_prefix(4);
    }
    if (path.empty() || path.find('/') != std::string_view::npos) {
        return errors::notFound();
    }
    request.target = decodePathSegment(path);
    return std::nullopt;
}

// Conditions and logic operators the filters of one request have used so far.
struct FilterBudget
{
    // Nodes are added before the comparison, so reaching the limit is allowed: with limit 3,
    // spending 2 and then 1 passes, and a further 1 is refused.
    std::size_t used = 0;
    std::size_t limit = 0;

    std::optional<errors::ApiError> spend(std::size_t nodes)
    {
        used += nodes;
        if (used > limit) {
            return errors::badQuery("too many filters",
                                    "a request may hold at most " + std::to_string(limit)
                                        + " conditions and logic operators");
        }
        return std::nullopt;
    }
};

// Applies one query parameter to the request.
std::optional<errors::ApiError> applyParam(ApiRequest &request, const std::string &key,
                                           const std::string &value, const RequestLimits &limits,
                                           FilterBudget &budget)
{
    // select, columns and on_conflict match the whole key; everything else is read from its last
    // dot-separated segment.
    if (key == "select") {
        auto select = parseSelect(value, limits);
        if (auto *error = std::get_if<errors::ApiError>(&select))
            return *error;
        request.select = std::move(std::get<std::vector<SelectItem>>(select));
        return std::nullopt;
    }
    if (key == "columns" || key == "on_conflict") {
        auto names = nameList(value);
        if (!names) {
            return errors::badQuery("failed to parse " + key + " parameter (" + value + ")",
                                    "expecting a comma-separated list of column names");
        }
        (key == "columns" ? request.columns : request.onConflict) = std::move(*names);
        return std::nullopt;
    }

    // The last segment is the keyword or column name, and the ones before it are the embed path:
    // "items.order" gives path {"items"}.
    auto parts = splitKey(key);
    const std::string last = parts.back();
    parts.pop_back();
    if (last == "order") {
        auto terms = parseOrder(value);
        if (auto *error = std::get_if<errors::ApiError>(&terms))
            return *error;
        auto &order = std::get<std::vector<OrderTerm>>(terms);
        auto existing = std::find_if(request.orders.begin(), request.orders.end(),
                                     [&](const PathOrder &o) { return o.path == parts; });
        // A repeated order for the same path replaces the earlier terms instead of adding to them.
        if (existing != request.orders.end()) {
            existing->terms = std::move(order);
        } else {
            request.orders.push_back(PathOrder{parts, std::move(order)});
        }
        return std::nullopt;
    }
    if (last == "limit" || last == "offset") {
        auto number = nonNegative(value);
        if (!number) {
            return errors::badQuery("failed to parse " + last + " parameter (" + value + ")",
                                    "expecting a non-negative integer");
        }
        auto &range = rangeFor(request, parts);
        (last == "limit" ? range.limit : range.offset) = *number;
        return std::nullopt;
    }
    if (last == "or" || last == "and") {
        // "not.or" and "a.not.or" give negated trees on paths {} and {"a"}.
        const bool negated = !parts.empty() && parts.back() == "not";
        if (negated) {
            parts.pop_back();
        }
        // maxFilterNodes caps this one tree while it is parsed, and the budget then charges its
        // whole node count against the request's total. With a limit of 10, `or=(a.eq.1,b.eq.2)`
        // costs 3 and leaves 7.
        auto tree = parseLogicTree(last == "or" ? LogicTree::Kind::Or : LogicTree::Kind::And,
                                   negated, value, limits.maxFilterNodes);
        if (auto *error = std::get_if<errors::ApiError>(&tree))
            return *error;
        if (auto error = budget.spend(logicTreeNodes(std::get<LogicTree>(tree))))
            return *error;
        request.filters.push_back(PathFilter{parts, std::move(std::get<LogicTree>(tree))});
        return std::nullopt;
    }
    // For a function, a top-level value that doesn't start like a filter is an argument: `x=5` is
    // argument x="5", while `x=eq.5` filters the result. Dotted keys are always filters.
    if (request.rpc && parts.empty() && !looksLikeFilter(value)) {
        request.arguments.emplace_back(last, value);
        return std::nullopt;
    }
    // A plain column filter becomes a leaf tree holding only its condition and costs one budget
    // node.
    auto condition = parseCondition(last, value);
    if (auto *error = std::get_if<errors::ApiError>(&condition))
        return *error;
    if (auto error = budget.spend(1))
        return *error;
    LogicTree leaf;
    leaf.condition = std::move(std::get<Condition>(condition));
    request.filters.push_back(PathFilter{parts, std::move(leaf)});
    return std::nullopt;
}

} // namespace

// Exact and case-sensitive: "get", "PUT" and "OPTIONS" give nullopt.
std::optional<Method> methodNamed(std::string_view name)
{
    if (name == "GET")
        return Method::Get;
    if (name == "HEAD")
        return Method::Head;
    if (name == "POST")
        return Method::Post;
    if (name == "PATCH")
        return Method::Patch;
    if (name == "DELETE")
        return Method::Delete;
    return std::nullopt;
}

Parsed<ApiRequest> parseApiRequest(const RawRequest &raw, const std::vector<std::string> &schemas,
                                   const RequestLimits &limits)
{
    ApiRequest request;
    request.method = raw.method;
    if (auto error = targetOf(raw.path, request))
        return *error;
    // Functions refuse PATCH and DELETE before the schema or query is looked at.
    if (request.rpc && (raw.method == Method::Patch || raw.method == Method::Delete)) {
        return errors::functionMethodNotAllowed();
    }
    if (auto error = schemaOf(raw, schemas, request.schema))
        return *error;
    if (auto error = acceptOf(raw.accept, request.singular))
        return *error;
    request.prefer = parsePreferences(raw.prefer);

    FilterBudget budget{0, limits.maxFilterNodes};
    for (const auto &[key, value] : http::splitQuery(raw.query)) {
        // Values reach PostgreSQL as C strings, where a NUL would silently cut them short.
        if (key.find('\0') != std::string::npos || value.find('\0') != std::string::npos) {
            return errors::badQuery("failed to parse query parameter (" + http::percentEncode(key) + ")",
                                    "a query parameter holds a NUL byte (%00)");
        }
        if (auto error = applyParam(request, key, value, limits, budget))
            return *error;
    }
    // Without a select parameter, the request selects a single star item.
    if (request.select.empty()) {
        request.select.push_back(SelectItem{SelectItem::Kind::Star, {}, {}, {}, {}, false, {}});
    }
    const bool mutation = raw.method == Method::Patch || raw.method == Method::Delete;
    // Only top-level ranges (empty path) are refused on PATCH and DELETE; ranges on embedded paths
    // pass.
    if (mutation
        && std::any_of(request.ranges.begin(), request.ranges.end(),
                       [](const PathRange &r) { return r.path.empty(); })) {
        return errors::badQuery("limit and offset are not supported on PATCH and DELETE");
    }
    // The body is read last, so query errors are reported before body errors.
    if (auto error = payloadOf(raw, request.rpc, request.payload))
        return *error;
    return request;
}

} // namespace vendimo::api_request
