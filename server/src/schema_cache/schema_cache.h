#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vendimo::schema {

struct Column
{
    std::string name;
    std::string type;     // format_type(): "numeric(14,2)", "uuid", "text[]", ...
    std::string baseType; // the type's own name without modifiers: "numeric", "_text", ...
    bool nullable = true;
    bool hasDefault = false;
    bool generated = false;
    bool isArray = false;
};

struct Table
{
    std::string schema;
    std::string name;
    bool isView = false;
    std::vector<Column> columns;
    std::vector<std::string> primaryKey;

    const Column *column(const std::string &columnName) const;
};

struct ForeignKey
{
    std::string name; // the constraint name, used by embedding hints
    std::string schema;
    std::string table;
    std::vector<std::string> columns;
    std::string refSchema;
    std::string refTable;
    std::vector<std::string> refColumns;
};

struct FunctionArg
{
    std::string name;
    std::string type;
    bool hasDefault = false;
    bool variadic = false;
};

struct Function
{
    std::string schema;
    std::string name;
    std::vector<FunctionArg> args; // input arguments only, in declaration order
    std::string returnType;        // format_type() of the result
    bool returnsSet = false;
    bool returnsVoid = false;
    bool returnsScalar = false;    // a base, domain, enum or array type
    // When the result is the row type of a table or view: its schema and name.
    std::optional<std::pair<std::string, std::string>> returnsTable;
    // The columns of a composite result (OUT or TABLE parameters, or a composite type), in order;
    // empty for scalar results and for a bare `record`.
    std::vector<Column> returnColumns;
    std::string volatility;        // "i", "s" or "v"
};

// What the server knows of the exposed schemas, read from pg_catalog. Immutable once built.
class SchemaCache
{
public:
    std::vector<std::string> schemas;
    std::map<std::pair<std::string, std::string>, Table> tables;
    std::vector<ForeignKey> foreignKeys;
    std::multimap<std::pair<std::string, std::string>, Function> functions;

    const Table *table(const std::string &schema, const std::string &name) const;
    std::vector<const Function *> functionsNamed(const std::string &schema, const std::string &name) const;

    // Builds the cache from the JSON document that catalogQuery() returns.
    static SchemaCache fromCatalogJson(const std::string &json, std::vector<std::string> schemas);
    // One statement, taking the exposed schemas as a text[] parameter ($1).
    static const char *catalogQuery();
};

// Holds the current cache; a request takes one snapshot and keeps it for its whole life.
class SchemaCacheHolder
{
public:
    std::shared_ptr<const SchemaCache> snapshot() const;
    void replace(std::shared_ptr<const SchemaCache> cache);

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const SchemaCache> m_cache;
};

} // namespace vendimo::schema
