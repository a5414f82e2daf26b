#pragma once

#include <string>

#include "plan/types.h"
#include "sql/statement_builder.h"

namespace vendimo::sql {

// Writes the select of a read node and, recursively, the lateral joins of its embedded
// relations; PostgreSQL builds every embedded object and array as JSON.
class NodeWriter
{
public:
    explicit NodeWriter(StatementBuilder &builder)
        : m_b(builder)
    {}

    // `select <outputs> from <from> t0 <joins> where <filters> order by ... limit ... offset ...`.
    // `from` is SQL this program wrote (a quoted relation or a CTE name).
    void select(const plan::ReadNode &node, const std::string &from);

    // `select count(*) from <from> t0 <inner joins> where <filters>`: the rows the select would
    // give without its range.
    void count(const plan::ReadNode &node, const std::string &from);

private:
    void nodeSelect(const plan::ReadNode &node, const std::string &from, const std::string &alias,
                    const std::string *parentAlias, bool countOnly);
    void joinChild(const plan::ReadNode &child, const std::string &parentAlias,
                   const std::string &joinAlias);

    std::string nextAlias(char prefix);

    StatementBuilder &m_b;
    int m_next = 0;
};

// The relation of a table as SQL: "schema"."name".
std::string relationSql(const schema::Table &table);

} // namespace vendimo::sql
