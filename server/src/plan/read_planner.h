#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api_request/types.h"
#include "plan/types.h"
#include "schema_cache/schema_cache.h"

namespace vendimo::plan {

// Resolves a request's select list on a relation, with the filters, orders and ranges of the
// top-level relation and of every embedded one, against the schema cache.
class ReadPlanner
{
public:
    // `rootConditions` false leaves the top-level filters and range out of the node: a PATCH or
    // DELETE applies them to the rows it changes, not to the rows it returns.
    ReadPlanner(const schema::SchemaCache &cache, const api_request::ApiRequest &request,
                bool rootConditions = true);

    Planned<ReadNode> plan(const schema::Table &table);

private:
    struct PathStep
    {
        std::string key;
        std::string name;
    };

    std::optional<PlanError> planNode(const schema::Table &table,
                                      const std::vector<api_request::SelectItem> &select,
                                      const std::vector<PathStep> &path, ReadNode &node);
    std::optional<PlanError> applyPathItems(const schema::Table &table,
                                            const std::vector<PathStep> &path, ReadNode &node);
    std::optional<PlanError> unusedPath() const;

    const schema::SchemaCache &m_cache;
    const api_request::ApiRequest &m_request;
    const bool m_rootConditions;
    std::vector<bool> m_filterUsed;
    std::vector<bool> m_orderUsed;
    std::vector<bool> m_rangeUsed;
};

// `column <table>.<column> does not exist` (42703), as PostgreSQL words it.
PlanError unknownColumn(const schema::Table &table, const std::string &column);

// Checks that every column a filter tree names exists in `table`.
std::optional<PlanError> checkFilterColumns(const schema::Table &table,
                                            const api_request::LogicTree &tree);

// The SQL type a `::cast` in a select list names; only plain built-in types are accepted.
std::optional<std::string> castType(const std::string &name);

} // namespace vendimo::plan
