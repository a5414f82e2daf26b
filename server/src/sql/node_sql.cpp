/*
 * Turns a plan read node into one PostgreSQL select, recursing into each child as a lateral join
 * that folds the child's rows into a JSON value. One counter in NodeWriter feeds every alias of
 * the whole recursion, so the t, j and x aliases never repeat within a statement. A node's join
 * aliases are reserved before its select list is written, and joins, conditions, order and range
 * follow in SQL order. Values reach the text only through the builder's parameters. count takes
 * the same path but writes count(*), keeps only inner joins and stops before order and range.
 */
#include "sql/node_sql.h"

#include "sql/condition_sql.h"

namespace vendimo::sql {

// Each part is quoted on its own, so a dot inside a schema or table name stays part of that name.
std::string relationSql(const schema::Table &table)
{
    return quoteIdent(table.schema) + "." + quoteIdent(table.name);
}

// The counter only grows. For a root with one child the aliases come out as t0, j1, x2 and then t3
// for the child's own select.
std::string NodeWriter::nextAlias(char prefix)
{
    return std::string(1, prefix) + std::to_string(m_next++);
}

void NodeWriter::select(const plan::ReadNode &node, const std::string &from)
{
    nodeSelect(node, from, nextAlias('t'), nullptr, false);
}

void NodeWriter::count(const plan::ReadNode &node, const std::string &from)
{
    nodeSelect(node, from, nextAlias('t'), nullptr, true);
}

void NodeWriter::nodeSelect(const plan::ReadNode &node, const std::string &from,
                            const std::string &alias, const std::string *parentAlias,
                            bool countOnly)
{
    // Reserved up front because Embed outputs in the select list name these aliases before the
    // joins themselves are written.
    std::vector<std::string> joinAliases;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        joinAliases.push_back(nextAlias('j'));
    }

    m_b.sql("select ");
    if (countOnly) {
        m_b.sql("count(*)");
    } else {
        bool first = true;
        for (const auto &output : node.outputs) {
            if (!first)
                m_b.sql(", ");
            first = false;
            switch (output.kind) {
            case plan::Output::Kind::Star:
                m_b.sql(alias).sql(".*");
                break;
            case plan::Output::Kind::Column:
                m_b.sql(alias).sql(".").ident(output.column);
                if (!output.cast.empty()) {
                    m_b.sql("::").sql(output.cast); // from the fixed list of plain types
                }
                m_b.sql(" as ").ident(output.key);
                break;
            case plan::Output::Kind::Embed:
                // output.child indexes node.children, and the child's JSON is the column v of that
                // lateral join.
                m_b.sql(joinAliases[output.child]).sql(".v as ").ident(output.key);
                break;
            }
        }
    }
    m_b.sql(" from ").sql(from).sql(" ").sql(alias);
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        // Counting needs only the joins that can drop rows.
        if (countOnly && !node.children[i].inner)
            continue;
        joinChild(node.children[i], alias, joinAliases[i]);
    }

    bool hasWhere = false;
    // Writes " where " before the first condition and " and " before each later one, so join
    // columns and filters all AND together.
    const auto where = [&] {
        m_b.sql(hasWhere ? " and " : " where ");
        hasWhere = true;
    };
    // Only a nested node has a parent alias, so the root never gets a join condition.
    if (parentAlias && node.join) {
        for (const auto &[childColumn, parentColumn] : node.join->columns) {
            where();
            m_b.sql(alias)
                .sql(".")
                .ident(childColumn)
                .sql(" = ")
                .sql(*parentAlias)
                .sql(".")
                .ident(parentColumn);
        }
    }
    for (const auto &filter : node.filters) {
        where();
        appendLogicTree(m_b, alias, filter);
    }
    // The count ignores order, limit and offset, so it is the total before paging.
    if (countOnly) {
        return;
    }
    if (!node.order.empty()) {
        m_b.sql(" order by ");
        for (std::size_t i = 0; i < node.order.size(); ++i) {
            const auto &term = node.order[i];
            if (i > 0)
                m_b.sql(", ");
            m_b.sql(alias).sql(".").ident(term.column).sql(term.descending ? " desc" : " asc");
            if (term.nulls == api_request::OrderTerm::Nulls::First)
                m_b.sql(" nulls first");
            if (term.nulls == api_request::OrderTerm::Nulls::Last)
                m_b.sql(" nulls last");
        }
    }
    if (node.limit) {
        // The limit is bound as parameter text: a limit of 10 writes " limit $n" with "10" as the
        // value.
        m_b.sql(" limit ").param(std::to_string(*node.limit));
    }
    // An offset of zero adds nothing to the statement.
    if (node.offset && *node.offset > 0) {
        m_b.sql(" offset ").param(std::to_string(*node.offset));
    }
}

void NodeWriter::joinChild(const plan::ReadNode &child, const std::string &parentAlias,
                           const std::string &joinAlias)
{
    const auto rows = nextAlias('x');
    // A to-one child becomes one JSON object per row. A to-many child is aggregated into an array,
    // and coalesce turns the null that json_agg gives for no rows into '[]'.
    const bool toOne = child.join && child.join->toOne;
    m_b.sql(child.inner ? " inner join lateral (select " : " left join lateral (select ");
    m_b.sql(toOne ? "to_json(" : "coalesce(json_agg(")
        .sql(rows)
        .sql(toOne ? ") as v from (" : "), '[]') as v from (");
    nodeSelect(child, relationSql(*child.table), nextAlias('t'), &parentAlias, false);
    m_b.sql(") ").sql(rows);
    // An aggregate over no rows still returns one row, so an inner join would keep every parent.
    // The having clause drops that row, and with it the parent, when the child array would be
    // empty.
    if (child.inner && !toOne) {
        m_b.sql(" having count(*) > 0");
    }
    // The join condition is already inside the subselect through the parent alias, so the join
    // itself needs only true.
    m_b.sql(") ").sql(joinAlias).sql(" on true");
}

} // namespace vendimo::sql
