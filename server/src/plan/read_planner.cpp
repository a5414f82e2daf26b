/*
 * Turns a request's select list into a tree of ReadNodes, one per embedded relation, and checks
 * every column, cast and relationship against the schema cache. Filters, orders and ranges each
 * carry an embed path. As each node is planned, the items whose path matches its own are attached
 * and flagged as used, so each item is claimed once. After the whole tree is planned, any
 * unflagged item names a path that no embedding produced, and it becomes an error.
 */
#include "plan/read_planner.h"

#include <array>

#include "plan/relationship.h"

namespace vendimo::plan {
namespace {

using api_request::SelectItem;

// Each step may match either the key (alias or name) or the relation name at that depth: an embed
// `writer:people(...)` gives the step {"writer", "people"}, so a path ["writer"] or ["people"]
// matches it. Lengths must agree, so an empty path matches only the root.
bool samePath(const api_request::EmbedPath &requested, const std::vector<std::string> &keys,
              const std::vector<std::string> &names)
{
    if (requested.size() != keys.size()) {
        return false;
    }
    for (std::size_t i = 0; i < requested.size(); ++i) {
        if (requested[i] != keys[i] && requested[i] != names[i]) {
            return false;
        }
    }
    return true;
}

// Dot-joins the path for error text, e.g. ["a", "b"] gives "a.b".
std::string joined(const api_request::EmbedPath &path)
{
    std::string out;
    for (const auto &step : path) {
        out += (out.empty() ? "" : ".") + step;
    }
    return out;
}

} // namespace

PlanError unknownColumn(const schema::Table &table, const std::string &column)
{
    return PlanError{errors::ApiError{400, "42703",
                                      "column " + table.name + "." + column + " does not exist",
                                      std::nullopt, std::nullopt},
                     std::nullopt};
}

// Walks the tree depth first and stops at the first condition whose column is missing; a group
// with no children passes.
std::optional<PlanError> checkFilterColumns(const schema::Table &table,
                                            const api_request::LogicTree &tree)
{
    if (tree.kind == api_request::LogicTree::Kind::Condition) {
        if (!table.column(tree.condition.column)) {
            return unknownColumn(table, tree.condition.column);
        }
        return std::nullopt;
    }
    for (const auto &child : tree.children) {
        if (auto error = checkFilterColumns(table, child)) {
            return error;
        }
    }
    return std::nullopt;
}

// Linear search of a fixed alias table with exact, case-sensitive comparison, e.g. "int4" gives
// "integer"; "INT" or any unlisted name gives nullopt.
std::optional<std::string> castType(const std::string &name)
{
    static const std::array<std::pair<std::string_view, std::string_view>, 24> kTypes{{
        {"text", "text"},     {"varchar", "varchar"},     {"char", "char"},
        {"int", "integer"},   {"integer", "integer"},     {"int4", "integer"},
        {"int2", "smallint"}, {"smallint", "smallint"},   {"int8", "bigint"},
        {"bigint", "bigint"}, {"numeric", "numeric"},     {"decimal", "numeric"},
        {"float4", "real"},   {"real", "real"},           {"float8", "double precision"},
        {"bool", "boolean"},  {"boolean", "boolean"},     {"date", "date"},
        {"time", "time"},     {"timestamp", "timestamp"}, {"timestamptz", "timestamptz"},
        {"uuid", "uuid"},     {"json", "json"},           {"jsonb", "jsonb"},
    }};
    for (const auto &[alias, type] : kTypes) {
        if (alias == name) {
            return std::string(type);
        }
    }
    return std::nullopt;
}

// One used-flag per filter, order and range of the request, all false until a node with a matching
// path claims the item.
ReadPlanner::ReadPlanner(const schema::SchemaCache &cache, const api_request::ApiRequest &request,
                         bool rootConditions)
    : m_cache(cache)
    , m_request(request)
    , m_rootConditions(rootConditions)
    , m_filterUsed(request.filters.size(), false)
    , m_orderUsed(request.orders.size(), false)
    , m_rangeUsed(request.ranges.size(), false)
{}

// The whole tree is planned before leftovers are checked, because an item is flagged only when its
// node is reached.
Planned<ReadNode> ReadPlanner::plan(const schema::Table &table)
{
    ReadNode root;
    root.table = &table;
    if (auto error = planNode(table, m_request.select, {}, root)) {
        return *error;
    }
    if (auto error = unusedPath()) {
        return *error;
    }
    return root;
}

// Fills `node` item by item in select-list order, recursing into embeds with the path extended by
// one step, then attaches the items for this path. A Star gets no column check.
std::optional<PlanError> ReadPlanner::planNode(const schema::Table &table,
                                               const std::vector<SelectItem> &select,
                                               const std::vector<PathStep> &path, ReadNode &node)
{
    node.table = &table;
    for (const auto &item : select) {
        Output output;
        switch (item.kind) {
        case SelectItem::Kind::Star:
            output.kind = Output::Kind::Star;
            break;
        case SelectItem::Kind::Column:
            if (!table.column(item.name)) {
                return unknownColumn(table, item.name);
            }
            output.column = item.name;
            output.key = item.alias.empty() ? item.name : item.alias;
            if (!item.cast.empty()) {
                auto type = castType(item.cast);
                if (!type) {
                    return PlanError{errors::ApiError{400, "42704",
                                                      "type \"" + item.cast + "\" does not exist",
                                                      std::nullopt, std::nullopt},
                                     std::nullopt};
                }
                output.cast = *type;
            }
            break;
        case SelectItem::Kind::Embed: {
            // The relationship is looked up from the current table by the embed's name and hint; a
            // lookup error aborts the whole plan.
            auto found = findRelationship(m_cache, table, item.name, item.hint);
            if (auto *error = std::get_if<PlanError>(&found)) {
                return *error;
            }
            auto &relationship = std::get<Relationship>(found);
            ReadNode child;
            child.join = relationship.join;
            child.inner = item.inner;
            // An embed with no selected children is hidden: it is joined for its filters but gets
            // no Output entry.
            child.hidden = item.children.empty();
            auto childPath = path;
            childPath.push_back(PathStep{item.alias.empty() ? item.name : item.alias, item.name});
            if (auto error = planNode(*relationship.target, item.children, childPath, child)) {
                return error;
            }
            output.kind = Output::Kind::Embed;
            output.key = childPath.back().key;
            // Taken before the push, so the index equals the child's position in `children`.
            output.child = node.children.size();
            node.children.push_back(std::move(child));
            // The hidden child stays in `children`, so some children have no Output that refers to
            // them.
            if (node.children.back().hidden) {
                continue;
            }
            break;
        }
        }
        node.outputs.push_back(std::move(output));
    }
    // Runs after the select items, so embeds have already claimed their own items in the recursive
    // calls. Any order set here suppresses the default order below.
    if (auto error = applyPathItems(table, path, node)) {
        return error;
    }
    // Embedded arrays come in a stable order: the primary key's unless the request orders them.
    if (node.join && !node.join->toOne && node.order.empty()) {
        for (const auto &column : table.primaryKey) {
            node.order.push_back(
                api_request::OrderTerm{column, false, api_request::OrderTerm::Nulls::Default});
        }
    }
    return std::nullopt;
}

std::optional<PlanError> ReadPlanner::applyPathItems(const schema::Table &table,
                                                     const std::vector<PathStep> &path,
                                                     ReadNode &node)
{
    std::vector<std::string> keys;
    std::vector<std::string> names;
    for (const auto &step : path) {
        keys.push_back(step.key);
        names.push_back(step.name);
    }
    // With root conditions off, top-level filters and ranges are still flagged, so unusedPath does
    // not report them, but they stay off the node. Orders are not skipped.
    const bool skip = path.empty() && !m_rootConditions;
    for (std::size_t i = 0; i < m_request.filters.size(); ++i) {
        const auto &filter = m_request.filters[i];
        // Every matching filter is added, and they accumulate in `filters`.
        if (m_filterUsed[i] || !samePath(filter.path, keys, names))
            continue;
        m_filterUsed[i] = true;
        if (skip)
            continue;
        if (auto error = checkFilterColumns(table, filter.tree))
            return error;
        node.filters.push_back(filter.tree);
    }
    for (std::size_t i = 0; i < m_request.orders.size(); ++i) {
        const auto &order = m_request.orders[i];
        if (m_orderUsed[i] || !samePath(order.path, keys, names))
            continue;
        m_orderUsed[i] = true;
        for (const auto &term : order.terms) {
            if (!table.column(term.column))
                return unknownColumn(table, term.column);
        }
        // A later matching order replaces the node's order rather than extending it.
        node.order = order.terms;
    }
    for (std::size_t i = 0; i < m_request.ranges.size(); ++i) {
        const auto &range = m_request.ranges[i];
        if (m_rangeUsed[i] || !samePath(range.path, keys, names))
            continue;
        m_rangeUsed[i] = true;
        if (skip)
            continue;
        // The range is still flagged, so a range on a to-one embed is accepted and ignored.
        if (node.join && node.join->toOne) {
            continue; // a single object has nothing to page
        }
        node.limit = range.limit;
        node.offset = range.offset;
    }
    return std::nullopt;
}

// Reports only the first leftover: filters are checked first, then orders, then ranges, and the
// loops stop once one is found.
std::optional<PlanError> ReadPlanner::unusedPath() const
{
    const api_request::EmbedPath *unused = nullptr;
    for (std::size_t i = 0; i < m_filterUsed.size() && !unused; ++i) {
        if (!m_filterUsed[i])
            unused = &m_request.filters[i].path;
    }
    for (std::size_t i = 0; i < m_orderUsed.size() && !unused; ++i) {
        if (!m_orderUsed[i])
            unused = &m_request.orders[i].path;
    }
    for (std::size_t i = 0; i < m_rangeUsed.size() && !unused; ++i) {
        if (!m_rangeUsed[i])
            unused = &m_request.ranges[i].path;
    }
    if (!unused) {
        return std::nullopt;
    }
    const auto name = joined(*unused);
    return PlanError{errors::notEmbedded(name), std::nullopt};
}

} // namespace vendimo::plan
