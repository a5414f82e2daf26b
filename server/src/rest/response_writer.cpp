/*
 * Builds the HTTP response for a request from its Answer and the database outcome. Database errors
 * become error responses, Discard results give 204, and Command results give an empty body with
 * the summed affected-row count. Otherwise the last result's first row is read as (total, row
 * count, body) and becomes a JSON body with a Content-Range. Every success path ends in finish,
 * which lists the honoured preferences in Preference-Applied.
 */
#include "rest/response_writer.h"

#include <nlohmann/json.hpp>

namespace vendimo::rest {
namespace {

using api_request::Method;
using api_request::Preferences;

constexpr const char *kJson = "application/json; charset=utf-8";
constexpr const char *kObject = "application/vnd.pgrst.object+json; charset=utf-8";

std::int64_t number(const db::Value &value)
{
    return value ? std::stoll(*value) : 0;
}

// The return preference is echoed only for table mutations, and resolution and missing only for
// table POSTs. Items are comma-joined in this fixed order, e.g. "return=representation,
// count=exact".
std::string preferenceApplied(const Answer &answer)
{
    std::string applied;
    const auto add = [&](const char *item) {
        applied += (applied.empty() ? "" : ", ") + std::string(item);
    };
    if (answer.prefer.returning && answer.method != Method::Get && answer.method != Method::Head
        && !answer.rpc) {
        switch (*answer.prefer.returning) {
        case Preferences::Return::Minimal:
            add("return=minimal");
            break;
        case Preferences::Return::Representation:
            add("return=representation");
            break;
        case Preferences::Return::HeadersOnly:
            add("return=headers-only");
            break;
        }
    }
    if (answer.count)
        add("count=exact");
    if (answer.method == Method::Post && !answer.rpc) {
        if (answer.prefer.resolution == Preferences::Resolution::MergeDuplicates)
            add("resolution=merge-duplicates");
        if (answer.prefer.resolution == Preferences::Resolution::IgnoreDuplicates)
            add("resolution=ignore-duplicates");
        if (answer.prefer.missingDefault)
            add("missing=default");
    }
    return applied;
}

// `first-last/total`; `*/total` for an empty page; the total is `*` when nobody counted.
std::string contentRange(std::int64_t first, std::int64_t rows,
                         const std::optional<std::int64_t> &total)
{
    const auto totalText = total ? std::to_string(*total) : std::string("*");
    if (rows <= 0) {
        return "*/" + totalText;
    }
    // e.g. first 10, rows 5 and total 42 give "10-14/42".
    return std::to_string(first) + "-" + std::to_string(first + rows - 1) + "/" + totalText;
}

// RPCs and reads get 200 regardless of method and table POSTs get 201; other methods get 200 with
// a body or 204 without one.
int successStatus(const Answer &answer, bool hasBody)
{
    if (answer.rpc || answer.method == Method::Get || answer.method == Method::Head)
        return 200;
    if (answer.method == Method::Post)
        return 201;
    return hasBody ? 200 : 204;
}

void finish(http::Response &response, const Answer &answer)
{
    const auto applied = preferenceApplied(answer);
    if (!applied.empty()) {
        response.set("Preference-Applied", applied);
    }
}

} // namespace

// For commands, this is the sum of affected rows over all results. Otherwise it is the second
// column of the last result's first row, or 0 when there is no such row.
std::int64_t rowCount(const Answer &answer, const std::vector<db::QueryResult> &results)
{
    if (answer.result == sql::Query::Result::Command) {
        std::int64_t affected = 0;
        for (const auto &result : results) {
            affected += result.affected;
        }
        return affected;
    }
    if (results.empty() || results.back().rows.empty()) {
        return 0;
    }
    return number(results.back().rows.front().at(1));
}

http::Response writeResponse(const Answer &answer, const db::RequestOutcome &outcome,
                             unsigned version)
{
    if (const auto *error = std::get_if<errors::ApiError>(&outcome)) {
        return http::errorResponse(version, *error);
    }
    const auto &results = std::get<std::vector<db::QueryResult>>(outcome);
    const bool head = answer.method == Method::Head;

    // Discard takes precedence: no body and no Content-Range, only Preference-Applied.
    if (answer.result == sql::Query::Result::Discard) {
        auto response = http::emptyResponse(version, 204);
        finish(response, answer);
        return response;
    }
    if (answer.result == sql::Query::Result::Command) {
        const auto affected = rowCount(answer, results);
        auto response = http::emptyResponse(version, successStatus(answer, false));
        response.set("Content-Range",
                     "*/" + (answer.count ? std::to_string(affected) : std::string("*")));
        finish(response, answer);
        return response;
    }

    // A row result needs at least three columns: total, row count and body.
    if (results.empty() || results.back().rows.empty() || results.back().rows.front().size() < 3) {
        return http::errorResponse(version, errors::connectionError(500, "Unexpected result from the database"));
    }
    const auto rows = rowCount(answer, results);
    const auto &row = results.back().rows.front();
    std::optional<std::int64_t> total;
    // A NULL total leaves the total as `*` even when counting was asked.
    if (answer.count && row.at(0)) {
        total = number(row.at(0));
    }
    // e.g. 0 or 2 rows for a singular request give the not-singular error.
    if (answer.singular && rows != 1) {
        return http::errorResponse(version, errors::notSingular(rows));
    }
    auto body = row.at(2).value_or("null");
    auto response = http::jsonResponse(version, successStatus(answer, true),
                                       head ? std::string() : std::move(body));
    response.set(boost::beast::http::field::content_type, answer.singular ? kObject : kJson);
    const bool mutation = !answer.rpc && answer.method != Method::Get && !head;
    // Mutations number their returned rows from 0, while reads start at the requested offset.
    response.set("Content-Range", contentRange(mutation ? 0 : answer.offset, rows, total));
    finish(response, answer);
    return response;
}

// An error with JSON details, such as an ambiguous embedding's candidate list, is written with
// that value as the body's details; any other error uses the plain error response.
http::Response planErrorResponse(const plan::PlanError &error, unsigned version)
{
    if (!error.details) {
        return http::errorResponse(version, error.error);
    }
    return http::jsonResponse(version, error.error.status,
                              errors::postgrestBody(error.error, *error.details));
}

} // namespace vendimo::rest
