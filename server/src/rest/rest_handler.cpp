/*
 * Turns an HTTP request under /rest/v1/ into database statements, runs them as the caller's role
 * and returns the HTTP response. prepare does every step that can fail before the database is
 * touched, in a fixed order: method, path prefix, JWT authentication, schema snapshot, request
 * parsing, planning and SQL building. Any failure becomes an error response at once. handle then
 * awaits the database with the prepared role, statements and optional commit check, and
 * writeResponse shapes the outcome from the Answer captured beforehand. addRoutes registers handle
 * with the configured body limit; the lambda holds Services by reference, so Services must outlive
 * the router.
 */
#include "rest/rest_handler.h"

#include <chrono>
#include <stdexcept>

#include <boost/asio/use_awaitable.hpp>

#include "api_request/api_request.h"
#include "jwt/identity.h"
#include "plan/planner.h"
#include "rest/response_writer.h"
#include "sql/query_builder.h"

namespace vendimo::rest {
namespace asio = boost::asio;

namespace {

// The trailing slash and the strict length check in prepare mean that both "/rest/v1" and
// "/rest/v1/" are rejected; a name must follow the prefix.
constexpr std::string_view kPrefix = "/rest/v1/";

// A request ready for the database: who runs it, what runs, and how to answer.
struct Prepared
{
    db::RequestRole role;
    std::vector<db::Statement> statements;
    // Stays empty unless a singular write must have its row count checked before commit.
    db::CommitCheck check;
    // Holds everything writeResponse needs, so the response can still be written after the
    // statements have been moved into the database call.
    Answer answer;
};

// Every value of a header that may be repeated (Prefer).
std::vector<std::string_view> headerValues(const http::Request &request, std::string_view name)
{
    std::vector<std::string_view> values;
    // Beast's field container keeps every field with this name, so equal_range yields each Prefer
    // line. The views point into the request and live only as long as it does.
    auto [first, last] = request.equal_range(boost::beast::string_view(name.data(), name.size()));
    for (auto it = first; it != last; ++it) {
        values.emplace_back(it->value().data(), it->value().size());
    }
    return values;
}

// A missing offset counts as row 0. Plans other than read and call plans keep offset 0. count is
// set for any count preference other than None.
Answer answerFor(const api_request::ApiRequest &request, const plan::Plan &plan,
                 const sql::Query &query)
{
    Answer answer;
    answer.method = request.method;
    answer.rpc = request.rpc;
    answer.singular = request.singular;
    answer.count = request.prefer.count != api_request::Preferences::Count::None;
    answer.prefer = request.prefer;
    answer.result = query.result;
    if (const auto *read = std::get_if<plan::ReadPlan>(&plan)) {
        answer.offset = read->root.offset.value_or(0);
    } else if (const auto *call = std::get_if<plan::CallPlan>(&plan)) {
        answer.offset = call->read.offset.value_or(0);
    }
    return answer;
}

// Rolls back a change that did not touch exactly one row when one object was asked for.
db::CommitCheck singleRowCheck(const Answer &answer)
{
    // The lambda captures answer by value, so the check stays valid once the Prepared it came from
    // is moved. rowCount reads all statement results as the answer counts them. For example, a
    // singular PATCH that matched 3 rows yields notSingular(3).
    return
        [answer](const std::vector<db::QueryResult> &results) -> std::optional<errors::ApiError> {
            const auto rows = rowCount(answer, results);
            if (rows != 1) {
                return errors::notSingular(rows);
            }
            return std::nullopt;
        };
}

std::variant<Prepared, http::Response> prepare(const runtime::Services &services,
                                               const http::Request &request)
{
    // Each error response reuses the request's HTTP version.
    const unsigned version = request.version();
    const std::string_view target(request.target().data(), request.target().size());
    const auto path = http::pathOf(target);
    const auto method = api_request::methodNamed(
        std::string_view(request.method_string().data(), request.method_string().size()));
    // The method is checked before the path, so an unknown method on any path gets
    // unsupportedMethod rather than notFound.
    if (!method) {
        return http::errorResponse(
            version,
            errors::unsupportedMethod(std::string_view(request.method_string().data(), request.method_string().size())));
    }
    // For example, "/rest/v1/" has exactly the prefix's length and gets notFound, while
    // "/rest/v1/items" passes and leaves "items" for the parser.
    if (path.size() <= kPrefix.size() || path.substr(0, kPrefix.size()) != kPrefix) {
        return http::errorResponse(version, errors::notFound());
    }

    // Both credential headers go in together with the current time. The result holds either an
    // ApiError or an Identity.
    auto identity
        = jwt::authenticate(http::header(request, "apikey"), http::header(request, "authorization"),
                            services.settings.jwtSecret, std::chrono::system_clock::now());
    if (auto *error = std::get_if<errors::ApiError>(&identity)) {
        return http::errorResponse(version, *error);
    }
    // One snapshot serves the whole request, so a reload by the listener mid-request does not
    // change the tables it was planned against. The snapshot is null until the first load
    // succeeds.
    const auto cache = services.schema.snapshot();
    if (!cache) {
        return http::errorResponse(version, errors::schemaCacheNotLoaded());
    }

    api_request::RawRequest raw;
    raw.method = *method;
    raw.path = path.substr(kPrefix.size());
    raw.query = http::queryOf(target);
    raw.accept = http::header(request, "accept");
    raw.acceptProfile = http::header(request, "accept-profile");
    raw.contentProfile = http::header(request, "content-profile");
    raw.prefer = headerValues(request, "prefer");
    raw.body = request.body();

    const auto &settings = services.settings;
    // These bounds come from settings and cap embed depth, embed count and filter size before any
    // planning is done.
    const api_request::RequestLimits limits{settings.maxEmbedDepth, settings.maxEmbeds,
                                            settings.maxFilterNodes};
    auto parsed = api_request::parseApiRequest(raw, settings.dbSchemas, limits);
    if (auto *error = std::get_if<errors::ApiError>(&parsed)) {
        return http::errorResponse(version, *error);
    }
    const auto &apiRequest = std::get<api_request::ApiRequest>(parsed);
    auto planned = plan::planRequest(*cache, apiRequest);
    if (auto *error = std::get_if<plan::PlanError>(&planned)) {
        return planErrorResponse(*error, version);
    }
    const auto &plan = std::get<plan::Plan>(planned);
    sql::Query query;
    // buildQuery signals unusable input with std::invalid_argument, and its message becomes a
    // badQuery error. Other exception types pass through.
    try {
        query = sql::buildQuery(plan);
    } catch (const std::invalid_argument &e) {
        return http::errorResponse(version, errors::badQuery(e.what()));
    }

    Prepared prepared;
    // The error case returned above, so identity can only hold an Identity here.
    const auto &who = std::get<jwt::Identity>(identity);
    prepared.role = runtime::roleOf(who);
    // The answer reads query.result and the plan's offset; only the statements are moved out
    // afterwards.
    prepared.answer = answerFor(apiRequest, plan, query);
    prepared.statements = std::move(query.statements);
    // Reads and RPC calls never get a row-count check, even when one object is asked for.
    if (prepared.answer.singular && !apiRequest.isRead() && !apiRequest.rpc) {
        prepared.check = singleRowCheck(prepared.answer);
    }
    return prepared;
}

asio::awaitable<http::Response> handle(runtime::Services &services, http::Request request)
{
    // prepare runs to completion before the first suspension. The request lives in the coroutine
    // frame, so the header views it takes stay valid.
    auto prepared = prepare(services, request);
    if (auto *response = std::get_if<http::Response>(&prepared)) {
        co_return std::move(*response);
    }
    auto &ready = std::get<Prepared>(prepared);
    // Role, statements and check are moved into the call, while ready.answer stays behind for the
    // response.
    auto outcome = co_await services.db.runAs(std::move(ready.role), std::move(ready.statements),
                                              std::move(ready.check));
    co_return writeResponse(ready.answer, outcome, request.version());
}

} // namespace

void addRoutes(http::Router &router, runtime::Services &services)
{
    // The Peer argument is ignored. Bodies above maxBodyBytes are bounded by the router's limit
    // for this prefix.
    router.add("/rest/v1", services.settings.maxBodyBytes,
               [&services](http::Request request, http::Peer) {
                   return handle(services, std::move(request));
               });
}

} // namespace vendimo::rest
