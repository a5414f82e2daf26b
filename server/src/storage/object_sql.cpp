/*
 * Builds the parameterised SQL statements the storage service runs against storage.objects and
 * storage.buckets. Each function returns fixed text, with its values passed as positional
 * parameters. Only listFolder splices text into the SQL, and that text comes from an enum and a
 * boolean. The column order of kObjectColumns is the order in which storedObject reads a row, and
 * the per-object fields come from the jsonb metadata column.
 */
#include "storage/object_sql.h"

namespace vendimo::storage {
namespace {

// Last-Modified is formatted in the database as an HTTP date in UTC, so the sixth column can go
// into the header unchanged.
constexpr const char *kObjectColumns
    = "select o.id, o.version, o.metadata->>'mimetype', o.metadata->>'cacheControl', "
      "o.metadata->>'eTag',"
      " to_char(o.updated_at at time zone 'UTC', 'Dy, DD Mon YYYY HH24:MI:SS \"GMT\"')"
      " from storage.objects o where o.bucket_id = $1 and o.name = $2";

// Turns the sort choice into a column name, and this is the only way it reaches ORDER BY. A value
// outside the enum falls back to name.
const char *orderBy(SortColumn column)
{
    switch (column) {
    case SortColumn::Name:
        return "name";
    case SortColumn::CreatedAt:
        return "created_at";
    case SortColumn::UpdatedAt:
        return "updated_at";
    case SortColumn::LastAccessedAt:
        return "last_accessed_at";
    }
    return "name";
}

} // namespace

db::Statement findBucket(const std::string &bucket)
{
    return {"select id, public, file_size_limit, array_to_json(allowed_mime_types)::text"
            " from storage.buckets where id = $1",
            {bucket}};
}

db::Statement lockObject(const std::string &bucket, const std::string &name)
{
    return {"select id, version from storage.objects where bucket_id = $1 and name = $2 for update",
            {bucket, name}};
}

db::Statement insertObject(const NewObject &object, bool overwrite)
{
    // With jsonb ||, the right operand wins, so the database's lastModified replaces any key of
    // that name in the client's metadata.
    static const std::string insert
        = "insert into storage.objects as o"
          " (id, bucket_id, name, owner, owner_id, version, metadata, user_metadata)"
          " values ($1::uuid, $2, $3, $4::uuid, $5, $6,"
          " $7::jsonb || jsonb_build_object('lastModified',"
          " to_char(now() at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')),"
          " $8::jsonb)";
    // On conflict, id and created_at stay, the other columns are replaced, and updated_at and
    // last_accessed_at are set to now. Returning then hands back the kept id.
    static const std::string upsert
        = insert
          + " on conflict (bucket_id, name) do update set owner = excluded.owner,"
            " owner_id = excluded.owner_id, version = excluded.version, metadata = "
            "excluded.metadata,"
            " user_metadata = excluded.user_metadata, updated_at = now(), last_accessed_at = now()"
            " returning o.id";
    return {overwrite ? upsert : insert,
            {object.id, object.bucket, object.name, object.owner, object.ownerId, object.version,
             object.metadataJson, object.userMetadataJson}};
}

db::Statement findObject(const std::string &bucket, const std::string &name)
{
    return {kObjectColumns, {bucket, name}};
}

db::Statement findPublicObject(const std::string &bucket, const std::string &name)
{
    // The public check is only an extra condition on the same query, so an object in a private
    // bucket looks exactly like a missing one.
    static const std::string sql = std::string(kObjectColumns)
                                       .append(" and exists (select from storage.buckets b where "
                                               "b.id = o.bucket_id and b.public)");
    return {sql, {bucket, name}};
}

db::Statement describeObject(const std::string &bucket, const std::string &name)
{
    return {
        "select json_build_object('id', o.id, 'name', o.name, 'version', o.version,"
        " 'bucket_id', o.bucket_id, 'size', (o.metadata->>'size')::bigint,"
        " 'content_type', o.metadata->>'mimetype', 'cache_control', o.metadata->>'cacheControl',"
        " 'etag', o.metadata->>'eTag', 'metadata', o.user_metadata,"
        " 'last_modified', o.updated_at, 'created_at', o.created_at)::text"
        " from storage.objects o where o.bucket_id = $1 and o.name = $2",
        {bucket, name}};
}

db::Statement findReadable(const std::string &bucket, const std::string &namesJson)
{
    // Names in the array that have no row, or that row-level security hides, are absent from the
    // result.
    return {"select o.name from storage.objects o where o.bucket_id = $1"
            " and o.name in (select jsonb_array_elements_text($2::jsonb))",
            {bucket, namesJson}};
}

db::Statement removeObjects(const std::string &bucket, const std::string &namesJson)
{
    // The delete inside a CTE lets one statement both delete and report. Coalesce turns a delete
    // that removes nothing into two '[]' strings rather than nulls, and path_tokens is stripped
    // from each returned row.
    return {"with removed as ("
            " delete from storage.objects o where o.bucket_id = $1"
            " and o.name in (select jsonb_array_elements_text($2::jsonb)) returning o.*)"
            " select coalesce(json_agg(to_jsonb(r) - 'path_tokens' order by r.name), '[]')::text,"
            " coalesce(json_agg(r.version) filter (where r.version is not null), '[]')::text"
            " from removed r",
            {bucket, namesJson}};
}

db::Statement listFolder(const std::string &bucket, const ListOptions &options)
{
    // Entries are the first name segment below the folder: an object deeper down makes its
    // segment a sub-folder, listed once and without metadata.
    const std::string order = std::string(orderBy(options.column))
                              + (options.ascending ? " asc" : " desc") + ", name asc";
    // With folder 'a/', the object 'a/b/c.txt' gives entry 'b' with in_folder true, and 'a/d.txt'
    // gives the file 'd.txt'. Distinct lists 'b' once however many objects lie below it. An empty
    // folder matches every name, and an empty search matches every entry.
    std::string sql
        = "with level as ("
          " select o.id, o.updated_at, o.created_at, o.last_accessed_at, o.metadata,"
          " split_part(substr(o.name, char_length($2) + 1), '/', 1) as entry,"
          " strpos(substr(o.name, char_length($2) + 1), '/') > 0 as in_folder"
          " from storage.objects o where o.bucket_id = $1 and starts_with(o.name, $2)),"
          " items as ("
          " select distinct entry as name, null::uuid as id, null::timestamptz as updated_at,"
          " null::timestamptz as created_at, null::timestamptz as last_accessed_at, null::jsonb as "
          "metadata"
          " from level where in_folder and starts_with(lower(entry), lower($3))"
          " union all"
          " select entry, id, updated_at, created_at, last_accessed_at, metadata"
          " from level where not in_folder and starts_with(lower(entry), lower($3)))"
          " select coalesce(json_agg(page order by "
          + order
          + "), '[]')::text from ("
            " select * from items order by "
          + order + " limit $4::bigint offset $5::bigint) page";
    // Limit and offset are sent as text and cast to bigint in SQL. The page is ordered once to cut
    // it, and again inside json_agg so that the array keeps that order.
    return {std::move(sql),
            {bucket, options.folder, options.search, std::to_string(options.limit),
             std::to_string(options.offset)}};
}

} // namespace vendimo::storage
