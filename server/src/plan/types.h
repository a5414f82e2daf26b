#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "api_request/types.h"
#include "errors/errors.h"
#include "schema_cache/schema_cache.h"

namespace vendimo::plan {

// A request that cannot be served as asked. `details`, when set, replaces the error's text
// details with a JSON value (the candidate list of an ambiguous embedding).
struct PlanError
{
    errors::ApiError error;
    std::optional<nlohmann::json> details;
};

template <typename T> using Planned = std::variant<T, PlanError>;

// How an embedded relation's rows match its parent's row.
struct Join
{
    std::vector<std::pair<std::string, std::string>>
        columns;        // (column of the child, column of the parent)
    bool toOne = false; // an object (or null), not an array
};

// One entry of a node's output, in the order the select list gave.
struct Output
{
    enum class Kind { Star, Column, Embed };
    Kind kind = Kind::Column;
    std::string column;
    std::string key;       // the JSON key
    std::string cast;      // SQL type name, empty for none
    std::size_t child = 0; // Embed: index into ReadNode::children
};

// A relation read: its columns, its embedded relations and what narrows its rows. Every name in
// it was found in the schema cache.
struct ReadNode
{
    const schema::Table *table = nullptr;
    std::vector<Output> outputs;
    std::vector<ReadNode> children; // std::vector allows the incomplete type
    std::optional<Join> join;       // embedded nodes only
    bool inner = false;             // `!inner`: a parent row without a match is dropped
    bool hidden = false;            // `rel()`: joined for filtering, left out of the output
    std::vector<api_request::LogicTree> filters;
    std::vector<api_request::OrderTerm> order;
    std::optional<std::int64_t> limit;
    std::optional<std::int64_t> offset;
};

// What every plan that returns rows shares: how to answer.
struct ResultShape
{
    bool count = false;    // Prefer: count=...
    bool singular = false; // one JSON object, else 406
};

struct ReadPlan
{
    ReadNode root;
    ResultShape result;
    bool head = false;
};

// Rows of an insert that carry the same keys, inserted by one statement.
struct RowGroup
{
    std::vector<std::string> columns;
    std::string json; // a JSON array of the rows (insert) or one object (update)
};

struct MutatePlan
{
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Insert;
    const schema::Table *table = nullptr;
    std::vector<RowGroup> groups;
    std::vector<std::string> onConflict; // insert: the conflict target, empty for none
    api_request::Preferences::Resolution resolution = api_request::Preferences::Resolution::None;
    std::vector<api_request::LogicTree> filters; // update and delete
    bool representation = false;                 // return the rows, shaped by `returning`
    ReadNode returning;
    ResultShape result;
};

struct CallPlan
{
    enum class Shape { Void, Scalar, ScalarSet, Row, RowSet };
    const schema::Function *function = nullptr;
    std::vector<const schema::FunctionArg *> args; // the arguments given, by name
    bool singleJsonArgument = false; // the whole body is the one unnamed json argument
    std::string argumentsJson;       // a JSON object of the arguments
    Shape shape = Shape::Scalar;
    ReadNode read; // Row and RowSet: select, filters, order and range over the result
    // The row type of a composite result that is not a table's, owned here.
    std::shared_ptr<const schema::Table> resultRelation;
    bool readOnly = false; // called through GET or HEAD
    bool head = false;
    ResultShape result;
};

using Plan = std::variant<ReadPlan, MutatePlan, CallPlan>;

} // namespace vendimo::plan
