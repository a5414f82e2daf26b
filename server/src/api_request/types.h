#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "errors/errors.h"

namespace vendimo::api_request {

// A parse step either yields its value or the 4xx error to answer with.
template <typename T> using Parsed = std::variant<T, errors::ApiError>;

enum class Method { Get, Head, Post, Patch, Delete };

// One entry of a `select` list: `*`, a column (`alias:column::cast`) or an embedded relation
// (`alias:relation!hint!inner(children)`).
struct SelectItem
{
    enum class Kind { Star, Column, Embed };
    Kind kind = Kind::Column;
    std::string name;  // the column or the relation
    std::string alias; // empty when none was given
    std::string cast;  // columns only
    std::string hint;  // embeds only: a foreign key's constraint name or column
    bool inner = false;
    std::vector<SelectItem> children;

    bool operator==(const SelectItem &) const = default;
};

enum class Operator {
    Eq,
    Neq,
    Gt,
    Gte,
    Lt,
    Lte,
    Like,
    Ilike,
    Match,
    Imatch,
    Is,
    IsDistinct,
    In,
    Contains,
    ContainedIn,
    Overlaps,
    StrictlyLeft,
    StrictlyRight,
    NotExtendsRight,
    NotExtendsLeft,
    Adjacent,
    Fts,
    PlainFts,
    PhraseFts,
    WebFts,
};

// `like(any)`, `eq(all)` ...: the operator applies to every value of a list.
enum class Quantifier { None, Any, All };

// One filter on one column: `column=[not.]op[(modifier)].value`.
struct Condition
{
    std::string column;
    Operator op = Operator::Eq;
    bool negated = false;
    Quantifier quantifier = Quantifier::None;
    std::string value;               // wildcards `*` of like/ilike already turned into `%`
    std::vector<std::string> values; // `in` and quantified operators
    std::string language;            // full-text search configuration, when given

    bool operator==(const Condition &) const = default;
};

// A condition, or `and(...)`/`or(...)` of further trees.
struct LogicTree
{
    enum class Kind { Condition, And, Or };
    Kind kind = Kind::Condition;
    bool negated = false;
    Condition condition;
    std::vector<LogicTree> children;

    bool operator==(const LogicTree &) const = default;
};

// The embedded relation a filter, order or range applies to: `rel.sub.column=...` has path
// {"rel", "sub"}; the top-level relation has the empty path.
using EmbedPath = std::vector<std::string>;

struct PathFilter
{
    EmbedPath path;
    LogicTree tree;

    bool operator==(const PathFilter &) const = default;
};

struct OrderTerm
{
    enum class Nulls { Default, First, Last };
    std::string column;
    bool descending = false;
    Nulls nulls = Nulls::Default;

    bool operator==(const OrderTerm &) const = default;
};

struct PathOrder
{
    EmbedPath path;
    std::vector<OrderTerm> terms;

    bool operator==(const PathOrder &) const = default;
};

struct PathRange
{
    EmbedPath path;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;

    bool operator==(const PathRange &) const = default;
};

// The `Prefer` header values this server acts on.
struct Preferences
{
    enum class Return { Minimal, Representation, HeadersOnly };
    enum class Count { None, Exact, Planned, Estimated };
    enum class Resolution { None, MergeDuplicates, IgnoreDuplicates };

    std::optional<Return> returning;
    Count count = Count::None;
    Resolution resolution = Resolution::None;
    bool missingDefault = false;

    bool operator==(const Preferences &) const = default;
};

// How much work one request may ask for, checked while it is parsed, before any SQL exists.
// PostgreSQL plans a whole statement before it checks privileges, so without these bounds an
// anonymous caller could make it plan embeddings hundreds of levels deep.
struct RequestLimits
{
    std::size_t maxEmbedDepth = 8;   // nesting of embedded relations in `select`
    std::size_t maxEmbeds = 32;      // embedded relations in `select`, at every level
    std::size_t maxFilterNodes = 128; // conditions plus and/or nodes, over every filter
};

// A parsed JSON request body: the document and its text, which is bound as it came.
struct Payload
{
    std::string text;
    nlohmann::json json;
};

// What a /rest/v1 request asks for, before anything is looked up in the schema.
struct ApiRequest
{
    Method method = Method::Get;
    bool rpc = false;
    std::string target; // the table, view or function name
    std::string schema;
    bool singular = false; // Accept: application/vnd.pgrst.object+json

    std::vector<SelectItem> select; // never empty: `*` when the query names nothing
    std::vector<PathFilter> filters;
    std::vector<PathOrder> orders;
    std::vector<PathRange> ranges;
    std::optional<std::vector<std::string>> columns;
    std::optional<std::vector<std::string>> onConflict;
    // Query parameters that are neither reserved nor filters: the arguments of a procedure
    // called with GET or HEAD.
    std::vector<std::pair<std::string, std::string>> arguments;
    Preferences prefer;
    std::optional<Payload> payload;

    bool isRead() const { return method == Method::Get || method == Method::Head; }
};

} // namespace vendimo::api_request
