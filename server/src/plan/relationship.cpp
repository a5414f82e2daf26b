/*
 * Resolves an embedding by scanning every cached foreign key for one between the source and target
 * tables in either direction. Each match becomes a Relationship whose join pairs are oriented
 * child column first. Candidates are then narrowed by the hint, and a self-referencing key hinted
 * by a column collapses to its many-to-one side. Exactly one candidate must remain; none or
 * several become errors that name the relations, columns and constraints.
 */
#include "plan/relationship.h"

#include <algorithm>

namespace vendimo::plan {
namespace {

std::string columnList(const std::vector<std::string> &columns)
{
    std::string out;
    for (const auto &c : columns) {
        out += (out.empty() ? "" : ", ") + c;
    }
    return out;
}

// Takes copies, so sorting leaves the callers' vectors alone. Two empty lists count as different,
// so a table without a primary key is never one-to-one.
bool sameSet(std::vector<std::string> a, std::vector<std::string> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return !a.empty() && a == b;
}

// With the key on the source, the target is the referenced side, so each pair is (referenced
// column, referencing column); otherwise the pair is reversed. Pairs stop at the shorter list.
Relationship candidate(const schema::ForeignKey &fk, const schema::Table &target, bool keyOnSource)
{
    Relationship r;
    r.foreignKey = &fk;
    r.target = &target;
    r.keyOnSource = keyOnSource;
    for (std::size_t i = 0; i < fk.columns.size() && i < fk.refColumns.size(); ++i) {
        r.join.columns.emplace_back(keyOnSource ? fk.refColumns[i] : fk.columns[i],
                                    keyOnSource ? fk.columns[i] : fk.refColumns[i]);
    }
    // The referencing side holding its whole primary key makes one-to-one: an object too.
    r.join.toOne = keyOnSource || sameSet(fk.columns, target.primaryKey);
    // e.g. users embedding profiles through profiles(user_id) referencing users(id) is one-to-one
    // when profiles' primary key is exactly (user_id).
    return r;
}

// An empty hint keeps everything. Otherwise the hint must equal the constraint name or, for a
// one-column key, that column.
bool matchesHint(const Relationship &r, const std::string &hint)
{
    if (hint.empty() || r.foreignKey->name == hint) {
        return true;
    }
    return r.foreignKey->columns.size() == 1 && r.foreignKey->columns.front() == hint;
}

std::string cardinality(const Relationship &r)
{
    if (r.keyOnSource)
        return "many-to-one";
    return r.join.toOne ? "one-to-one" : "one-to-many";
}

PlanError notFound(const schema::Table &source, const std::string &targetName,
                   const std::string &hint)
{
    std::string details = "Searched for a foreign key relationship between '" + source.name
                          + "' and '" + targetName + "'";
    if (!hint.empty()) {
        details += " using the hint '" + hint + "'";
    }
    details += " in the schema '" + source.schema + "', but no matches were found.";
    return PlanError{errors::noRelationship("Could not find a relationship between '" + source.name
                                                + "' and '" + targetName + "' in the schema cache",
                                            details),
                     std::nullopt};
}

// Each candidate adds one details entry and one `target!constraint` suggestion. Source columns are
// listed first, so which list belongs to the source depends on keyOnSource.
PlanError ambiguous(const schema::Table &source, const std::string &targetName,
                    const std::vector<Relationship> &candidates)
{
    nlohmann::json details = nlohmann::json::array();
    std::string options;
    for (const auto &r : candidates) {
        const auto &fk = *r.foreignKey;
        const auto &left = r.keyOnSource ? fk.columns : fk.refColumns;
        const auto &right = r.keyOnSource ? fk.refColumns : fk.columns;
        details.push_back(
            {{"cardinality", cardinality(r)},
             {"embedding", source.name + " with " + targetName},
             {"relationship", fk.name + " using " + source.name + "(" + columnList(left) + ") and "
                                  + targetName + "(" + columnList(right) + ")"}});
        options += (options.empty() ? "'" : ", '") + targetName + "!" + fk.name + "'";
    }
    return PlanError{
        errors::ambiguousRelationship(
            "Could not embed because more than one relationship was found for '" + source.name
                + "' and '" + targetName + "'",
            "Try changing '" + targetName + "' to one of the following: " + options
                + ". Find the desired relationship in the 'details' key."),
        std::move(details)};
}

} // namespace

Planned<Relationship> findRelationship(const schema::SchemaCache &cache,
                                       const schema::Table &source, const std::string &targetName,
                                       const std::string &hint)
{
    // The target is looked up only in the source's schema; a missing table gives the same error as
    // a missing key.
    const auto *target = cache.table(source.schema, targetName);
    if (!target) {
        return notFound(source, targetName, hint);
    }
    std::vector<Relationship> candidates;
    for (const auto &fk : cache.foreignKeys) {
        if (fk.schema == source.schema && fk.table == source.name && fk.refSchema == target->schema
            && fk.refTable == target->name) {
            candidates.push_back(candidate(fk, *target, true));
        }
        // A self-referencing key passes both tests, which yields two candidates with the same
        // foreignKey, one per direction.
        if (fk.schema == target->schema && fk.table == target->name && fk.refSchema == source.schema
            && fk.refTable == source.name) {
            candidates.push_back(candidate(fk, *target, false));
        }
    }
    std::erase_if(candidates, [&](const Relationship &r) { return !matchesHint(r, hint); });
    // A self-referencing key hinted by its column reads as the parent the row points to.
    if (candidates.size() == 2 && !hint.empty()
        && candidates[0].foreignKey == candidates[1].foreignKey
        && candidates[0].foreignKey->name != hint) {
        // e.g. employees.manager_id referencing employees, embedded as `employees!manager_id`,
        // keeps only the many-to-one side. Hinted by the constraint name instead, both candidates
        // stay and the embedding is reported as ambiguous.
        std::erase_if(candidates, [](const Relationship &r) { return !r.keyOnSource; });
    }
    if (candidates.empty()) {
        return notFound(source, targetName, hint);
    }
    if (candidates.size() > 1) {
        return ambiguous(source, targetName, candidates);
    }
    return candidates.front();
}

} // namespace vendimo::plan
