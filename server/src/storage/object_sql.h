#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/types.h"

namespace vendimo::storage {

// Every statement of the storage service: fixed text, values only as parameters. Statements run
// either as the caller (Database::runAs, so row-level security decides) or, for bucket settings
// and the reads of public and signed addresses, as the server itself; each says which.

// Server: id, public, file_size_limit, allowed_mime_types as a JSON array (or null).
db::Statement findBucket(const std::string &bucket);

// Caller: id and version of the object, locked, when the caller may update it.
db::Statement lockObject(const std::string &bucket, const std::string &name);

struct NewObject
{
    std::string id;
    std::string bucket;
    std::string name;
    std::optional<std::string> owner;   // the caller's user id, when it is a UUID
    std::optional<std::string> ownerId; // the token's subject as text
    std::string version;
    std::string metadataJson; // lastModified is added by the database clock
    std::optional<std::string> userMetadataJson;
};

// Caller: inserts the object's row. With `overwrite`, an existing row of that name is updated in
// place (keeping its id) and the statement returns the id; without it, a second upload of a name
// fails with a unique violation.
db::Statement insertObject(const NewObject &object, bool overwrite);

// Caller or server: id, version, mimetype, cacheControl, eTag, Last-Modified (HTTP date).
db::Statement findObject(const std::string &bucket, const std::string &name);
// Server: the same, only when the bucket is public.
db::Statement findPublicObject(const std::string &bucket, const std::string &name);
// Caller: the object's description as JSON text.
db::Statement describeObject(const std::string &bucket, const std::string &name);
// Caller: which of `namesJson` (a JSON array of names) the caller may read.
db::Statement findReadable(const std::string &bucket, const std::string &namesJson);
// Caller: deletes the objects of `namesJson` the caller may delete; returns the deleted rows as a
// JSON array and their versions as a JSON array.
db::Statement removeObjects(const std::string &bucket, const std::string &namesJson);

enum class SortColumn { Name, CreatedAt, UpdatedAt, LastAccessedAt };

struct ListOptions
{
    std::string folder; // "" for the bucket's top level, else "a/b/" with its final slash
    std::string search; // entries whose name starts with this, any case
    std::int64_t limit = 100;
    std::int64_t offset = 0;
    SortColumn column = SortColumn::Name;
    bool ascending = true;
};

// Caller: one folder level as a JSON array: files with their metadata, sub-folders with nulls.
db::Statement listFolder(const std::string &bucket, const ListOptions &options);

} // namespace vendimo::storage
