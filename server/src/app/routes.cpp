/*
 * Registers every endpoint: a /health check here, then the REST, storage and auth modules, each of
 * which adds its own routes.
 */
#include "app/routes.h"

#include <boost/asio/use_awaitable.hpp>

#include "auth/routes.h"
#include "log/logger.h"
#include "rest/rest_handler.h"
#include "storage/storage_routes.h"

namespace vendimo::app {
namespace asio = boost::asio;

namespace {

const std::string kHealthy = R"({"status":"ok"})";
const std::string kUnhealthy = R"({"status":"database unavailable"})";

void logUnavailable(const std::exception &e)
{
    log::warning("health.database_unavailable", {{"error", e.what()}});
}

// 200 when the database answers, 503 otherwise.
asio::awaitable<http::Response> health(runtime::Services &services, http::Request request)
{
    try {
        std::vector<db::Statement> probe{db::Statement{std::string("select 1"), {}}};
        auto outcome = co_await services.db.run(std::move(probe));
        if (!db::failed(outcome)) {
            co_return http::jsonResponse(request.version(), 200, kHealthy);
        }
    } catch (const std::exception &e) {
        logUnavailable(e);
    }
    co_return http::jsonResponse(request.version(), 503, kUnhealthy);
}

} // namespace

void addRoutes(http::Router &router, runtime::Services &services)
{
    // The peer address is not used. The general body limit applies, though a health check needs no
    // body.
    router.add("/health", services.settings.maxBodyBytes,
               [&services](http::Request request, http::Peer) { return health(services, std::move(request)); });
    rest::addRoutes(router, services);
    storage::addRoutes(router, services); // body limit: settings.maxUploadBytes plus form framing
    auth::addRoutes(router, services);
}

} // namespace vendimo::app
