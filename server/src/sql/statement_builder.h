#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/types.h"

namespace vendimo::sql {

// A double-quoted identifier with inner quotes doubled. Throws std::invalid_argument for a name
// holding NUL, which PostgreSQL could not take as an identifier.
std::string quoteIdent(std::string_view name);

// Builds one statement: the text grows from fixed fragments, quoted identifiers and type names
// read from the catalog; every value goes into the parameter vector as `$n`.
class StatementBuilder
{
public:
    // Appends SQL written in this program, never request text.
    StatementBuilder &sql(std::string_view fragment);
    StatementBuilder &ident(std::string_view name);
    StatementBuilder &qualified(std::string_view schema, std::string_view name);
    // A type name as the catalog spells it (format_type output).
    StatementBuilder &catalogType(std::string_view type);
    StatementBuilder &param(db::Value value);

    std::size_t size() const { return m_sql.size(); }
    db::Statement finish();

private:
    std::string m_sql;
    std::vector<db::Value> m_params;
};

} // namespace vendimo::sql
