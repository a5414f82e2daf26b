/*
 * Builds a read-only picture of the exposed schemas from a single catalog query and answers
 * lookups in it. catalogQuery returns one JSON document listing tables with their columns and
 * primary keys, foreign keys between exposed schemas, and plain functions. fromCatalogJson turns
 * that document into maps keyed by (schema, name), sorting the foreign keys and splitting function
 * parameters into input arguments and result columns. SchemaCacheHolder swaps in a new cache under
 * a mutex while readers keep the shared_ptr snapshot they took, so a cache never changes under a
 * request that holds it.
 */
#include "schema_cache/schema_cache.h"

#include <algorithm>
#include <tuple>

#include <nlohmann/json.hpp>

namespace vendimo::schema {

// Linear, case-sensitive match on the exact name; null when absent. The pointer lives as long as
// the cache does.
const Column *Table::column(const std::string &columnName) const
{
    for (const auto &c : columns) {
        if (c.name == columnName) {
            return &c;
        }
    }
    return nullptr;
}

const Table *SchemaCache::table(const std::string &schema, const std::string &name) const
{
    // Needs the exact (schema, name) pair; returns null when either part differs.
    auto it = tables.find({schema, name});
    return it == tables.end() ? nullptr : &it->second;
}

std::vector<const Function *> SchemaCache::functionsNamed(const std::string &schema,
                                                          const std::string &name) const
{
    std::vector<const Function *> found;
    // Overloads share one key, and the multimap keeps equal keys in insertion order, so the list
    // follows the order of the catalog's functions array. It is empty when there is no match.
    auto [first, last] = functions.equal_range({schema, name});
    for (auto it = first; it != last; ++it) {
        found.push_back(&it->second);
    }
    return found;
}

const char *SchemaCache::catalogQuery()
{
    // Relkinds r, v, m, f and p cover tables, views, materialized views, foreign tables and
    // partitioned tables; only v and m count as views. attnum > 0 and attisdropped skip system and
    // dropped columns. Foreign keys are kept only when both ends lie in exposed schemas, and only
    // prokind 'f' functions are read. proallargtypes lists OUT and TABLE parameters too and is
    // null when all parameters are inputs, hence the fallback to proargtypes. Each list is
    // coalesced to '[]' so its key is always present.
    return R"SQL(
select json_build_object(
  'tables', coalesce((
    select json_agg(json_build_object(
      'schema', n.nspname,
      'name', c.relname,
      'is_view', c.relkind in ('v', 'm'),
      'columns', coalesce((
        select json_agg(json_build_object(
          'name', a.attname,
          'type', format_type(a.atttypid, a.atttypmod),
          'base_type', t.typname,
          'is_array', t.typcategory = 'A',
          'nullable', not a.attnotnull,
          'has_default', a.atthasdef or a.attidentity <> '' or a.attgenerated <> '',
          'generated', a.attgenerated <> '' or a.attidentity = 'a')
          order by a.attnum)
        from pg_attribute a
        join pg_type t on t.oid = a.atttypid
        where a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped), '[]'),
      'primary_key', coalesce((
        select json_agg(a.attname order by k.ord)
        from pg_constraint con
        cross join lateral unnest(con.conkey) with ordinality k(attnum, ord)
        join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.attnum
        where con.conrelid = c.oid and con.contype = 'p'), '[]')))
    from pg_class c
    join pg_namespace n on n.oid = c.relnamespace
    where n.nspname = any($1::text[]) and c.relkind in ('r', 'v', 'm', 'f', 'p')), '[]'),
  'foreign_keys', coalesce((
    select json_agg(json_build_object(
      'name', con.conname,
      'schema', n.nspname,
      'table', c.relname,
      'columns', (select json_agg(a.attname order by k.ord)
                  from unnest(con.conkey) with ordinality k(attnum, ord)
                  join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.attnum),
      'ref_schema', rn.nspname,
      'ref_table', rc.relname,
      'ref_columns', (select json_agg(a.attname order by k.ord)
                      from unnest(con.confkey) with ordinality k(attnum, ord)
                      join pg_attribute a on a.attrelid = con.confrelid and a.attnum = k.attnum)))
    from pg_constraint con
    join pg_class c on c.oid = con.conrelid
    join pg_namespace n on n.oid = c.relnamespace
    join pg_class rc on rc.oid = con.confrelid
    join pg_namespace rn on rn.oid = rc.relnamespace
    where con.contype = 'f' and n.nspname = any($1::text[]) and rn.nspname = any($1::text[])), '[]'),
  'functions', coalesce((
    select json_agg(json_build_object(
      'schema', n.nspname,
      'name', p.proname,
      'arg_types', (select coalesce(json_agg(format_type(x, null) order by o), '[]')
                    from unnest(coalesce(p.proallargtypes, p.proargtypes::oid[])) with ordinality u(x, o)),
      'arg_modes', coalesce(to_json(p.proargmodes::text[]), 'null'),
      'arg_names', coalesce(to_json(p.proargnames), 'null'),
      'n_defaults', p.pronargdefaults,
      'return_type', format_type(p.prorettype, null),
      'returns_set', p.proretset,
      'return_typtype', rt.typtype,
      'return_table_schema', rtn.nspname,
      'return_table', rtc.relname,
      'return_columns', coalesce((
        select json_agg(json_build_object('name', a.attname, 'type', format_type(a.atttypid, a.atttypmod))
                        order by a.attnum)
        from pg_attribute a
        where a.attrelid = rt.typrelid and a.attnum > 0 and not a.attisdropped), '[]'),
      'volatility', p.provolatile))
    from pg_proc p
    join pg_namespace n on n.oid = p.pronamespace
    join pg_type rt on rt.oid = p.prorettype
    left join pg_class rtc on rtc.oid = rt.typrelid and rtc.relkind in ('r', 'v', 'm', 'f', 'p')
    left join pg_namespace rtn on rtn.oid = rtc.relnamespace
    where n.nspname = any($1::text[]) and p.prokind = 'f'), '[]'))
)SQL";
}

SchemaCache SchemaCache::fromCatalogJson(const std::string &text, std::vector<std::string> schemas)
{
    // parse throws on invalid JSON, at() on a missing key and get on a wrong type; the caller
    // catches all three.
    const auto doc = nlohmann::json::parse(text);
    SchemaCache cache;
    cache.schemas = std::move(schemas);

    for (const auto &t : doc.at("tables")) {
        Table table;
        table.schema = t.at("schema").get<std::string>();
        table.name = t.at("name").get<std::string>();
        table.isView = t.at("is_view").get<bool>();
        for (const auto &c : t.at("columns")) {
            Column column;
            column.name = c.at("name").get<std::string>();
            column.type = c.at("type").get<std::string>();
            column.baseType = c.at("base_type").get<std::string>();
            column.isArray = c.at("is_array").get<bool>();
            column.nullable = c.at("nullable").get<bool>();
            column.hasDefault = c.at("has_default").get<bool>();
            column.generated = c.at("generated").get<bool>();
            table.columns.push_back(std::move(column));
        }
        for (const auto &k : t.at("primary_key")) {
            table.primaryKey.push_back(k.get<std::string>());
        }
        // PostgreSQL keeps relation names unique within a schema, so each key arrives once.
        cache.tables.emplace(std::make_pair(table.schema, table.name), std::move(table));
    }

    for (const auto &f : doc.at("foreign_keys")) {
        ForeignKey fk;
        fk.name = f.at("name").get<std::string>();
        fk.schema = f.at("schema").get<std::string>();
        fk.table = f.at("table").get<std::string>();
        // columns and ref_columns are both in constraint key order, so the nth column references
        // the nth ref column.
        fk.columns = f.at("columns").get<std::vector<std::string>>();
        fk.refSchema = f.at("ref_schema").get<std::string>();
        fk.refTable = f.at("ref_table").get<std::string>();
        fk.refColumns = f.at("ref_columns").get<std::vector<std::string>>();
        cache.foreignKeys.push_back(std::move(fk));
    }
    // Deterministic order, so embedding resolution never depends on catalog order.
    std::sort(cache.foreignKeys.begin(), cache.foreignKeys.end(),
              [](const ForeignKey &a, const ForeignKey &b) {
                  // Sorting by schema, then table, then constraint name gives one fixed order
                  // whatever order the catalog returned.
                  return std::tie(a.schema, a.table, a.name) < std::tie(b.schema, b.table, b.name);
              });

    for (const auto &f : doc.at("functions")) {
        Function fn;
        fn.schema = f.at("schema").get<std::string>();
        fn.name = f.at("name").get<std::string>();
        // When every parameter is an input, arg_modes is null and each parameter reads as mode
        // "i".
        const auto types = f.at("arg_types").get<std::vector<std::string>>();
        const auto &modes = f.at("arg_modes");
        const auto &names = f.at("arg_names");
        for (std::size_t i = 0; i < types.size(); ++i) {
            // The PostgreSQL modes are i in, o out, b inout, v variadic and t table. An inout
            // parameter therefore becomes both a result column and an argument.
            const std::string mode = modes.is_array() ? modes.at(i).get<std::string>() : "i";
            if (mode == "o" || mode == "b" || mode == "t") {
                Column column;
                // Unnamed parameters get an empty name.
                column.name = names.is_array() && i < names.size() ? names.at(i).get<std::string>() : "";
                column.type = types[i];
                fn.returnColumns.push_back(std::move(column));
            }
            if (mode != "i" && mode != "b" && mode != "v") {
                continue; // out and table columns are not arguments
            }
            FunctionArg arg;
            arg.type = types[i];
            arg.variadic = mode == "v";
            if (names.is_array() && i < names.size()) {
                arg.name = names.at(i).get<std::string>();
            }
            fn.args.push_back(std::move(arg));
        }
        const auto defaults = f.at("n_defaults").get<std::size_t>();
        // The defaults always belong to the last input arguments. For example, 3 args with 2
        // defaults starts at index 1 and marks args 1 and 2. min keeps the start at 0 if defaults
        // exceeds the count.
        for (std::size_t i = fn.args.size() - std::min(defaults, fn.args.size()); i < fn.args.size(); ++i) {
            fn.args[i].hasDefault = true;
        }
        fn.returnType = f.at("return_type").get<std::string>();
        fn.returnsSet = f.at("returns_set").get<bool>();
        const auto typtype = f.at("return_typtype").get<std::string>();
        fn.returnsVoid = fn.returnType == "void";
        // return_table is non-null only when the result type is the row type of a table-like
        // relation.
        if (!f.at("return_table").is_null()) {
            fn.returnsTable = std::make_pair(f.at("return_table_schema").get<std::string>(),
                                             f.at("return_table").get<std::string>());
        }
        // A single OUT parameter makes a scalar result; the OUT parameters of a record, its columns.
        if (fn.returnColumns.size() == 1 && fn.returnType != "record") {
            fn.returnColumns.clear();
        }
        // The fallback reads the attributes of the result type's relation. A scalar type has none,
        // so the list stays empty.
        if (fn.returnColumns.empty()) {
            for (const auto &c : f.at("return_columns")) {
                Column column;
                column.name = c.at("name").get<std::string>();
                column.type = c.at("type").get<std::string>();
                fn.returnColumns.push_back(std::move(column));
            }
        }
        // typtype "c" marks a composite type. For example, a function returning int is scalar,
        // while functions returning setof items, void or record are not.
        fn.returnsScalar = !fn.returnsVoid && !fn.returnsTable && typtype != "c"
                           && fn.returnType != "record";
        fn.volatility = f.at("volatility").get<std::string>();
        // Overloads pile up under the same (schema, name) key.
        cache.functions.emplace(std::make_pair(fn.schema, fn.name), std::move(fn));
    }
    return cache;
}

std::shared_ptr<const SchemaCache> SchemaCacheHolder::snapshot() const
{
    // The caller gets its own reference, so the cache stays alive after a later replace.
    std::lock_guard lock(m_mutex);
    return m_cache;
}

void SchemaCacheHolder::replace(std::shared_ptr<const SchemaCache> cache)
{
    std::lock_guard lock(m_mutex);
    // The old cache is freed once the last request holding a snapshot of it lets go.
    m_cache = std::move(cache);
}

} // namespace vendimo::schema
