/*
 * Collects one SQL text and its parameter list. Each append returns the builder so calls can be
 * chained. Identifiers are always double-quoted, and type names are checked only for ';' and NUL.
 * Each param takes the next $n placeholder, numbered from 1 in append order, so the text and the
 * vector stay aligned until finish moves both out.
 */
#include "sql/statement_builder.h"

#include <stdexcept>

namespace vendimo::sql {

// Each inner quote is doubled, so a"b becomes "a""b".
std::string quoteIdent(std::string_view name)
{
    std::string out;
    out.reserve(name.size() + 2);
    out.push_back('"');
    for (char c : name) {
        if (c == '\0') {
            throw std::invalid_argument("identifier holds a NUL character");
        }
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

StatementBuilder &StatementBuilder::sql(std::string_view fragment)
{
    m_sql.append(fragment);
    return *this;
}

StatementBuilder &StatementBuilder::ident(std::string_view name)
{
    m_sql.append(quoteIdent(name));
    return *this;
}

StatementBuilder &StatementBuilder::qualified(std::string_view schema, std::string_view name)
{
    ident(schema);
    m_sql.push_back('.');
    return ident(name);
}

StatementBuilder &StatementBuilder::catalogType(std::string_view type)
{
    // The length 2 puts the NUL inside the string literal into the set of characters searched for.
    if (type.find_first_of(";\0", 0, 2) != std::string_view::npos) {
        throw std::invalid_argument("unexpected character in a catalog type name");
    }
    m_sql.append(type);
    return *this;
}

StatementBuilder &StatementBuilder::param(db::Value value)
{
    m_params.push_back(std::move(value));
    m_sql.push_back('$');
    m_sql.append(std::to_string(m_params.size()));
    return *this;
}

// Both members are left moved-from, so each statement needs a fresh builder.
db::Statement StatementBuilder::finish()
{
    return db::Statement{std::move(m_sql), std::move(m_params)};
}

} // namespace vendimo::sql
