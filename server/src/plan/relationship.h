#pragma once

#include <string>

#include "plan/types.h"
#include "schema_cache/schema_cache.h"

namespace vendimo::plan {

// A foreign key seen from the relation that embeds another.
struct Relationship
{
    const schema::ForeignKey *foreignKey = nullptr;
    const schema::Table *target = nullptr;
    bool keyOnSource = false; // many-to-one: the source row holds the key
    Join join;
};

// Finds the one foreign key between `source` and the relation named `targetName` (in the
// source's schema), narrowed by `hint`: a constraint name or a referencing column. No candidate
// is PGRST200; several are PGRST201 with the candidates as details.
Planned<Relationship> findRelationship(const schema::SchemaCache &cache,
                                       const schema::Table &source, const std::string &targetName,
                                       const std::string &hint);

} // namespace vendimo::plan
