/*
 * Starts the HTTP service and runs it until a stop signal arrives. serve raises the file
 * descriptor limit, builds the I/O context, three thread pools, the database pool and the schema
 * listener, and waits a bounded time for the first schema load. It then hands these to the routes
 * through Services, starts listening, and runs the I/O context on the calling thread plus extra
 * threads. When a stop signal stops the context, every thread and pool is joined, and the listener
 * is stopped last.
 */
#include "app/app.h"

#include <sys/resource.h>

#include <csignal>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "app/routes.h"
#include "runtime/services.h"
#include "http/server.h"
#include "log/logger.h"
#include "schema_cache/listener.h"

namespace vendimo::app {
namespace asio = boost::asio;

namespace {

// The size of the pool for blocking work.
constexpr int kBlockingThreads = 2;
// How long startup waits for the first schema load. After that the server starts anyway and only
// logs a warning.
constexpr auto kFirstSchemaLoad = std::chrono::seconds(30);

void watchSignals(asio::signal_set &signals, asio::io_context &io, schema::Listener &listener,
                  http::Server &server)
{
    // An async_wait fires once, so SIGHUP arms the wait again by calling watchSignals. SIGINT and
    // SIGTERM do not, because the server is shutting down. An error code, such as a cancelled
    // wait, returns without doing anything.
    signals.async_wait([&signals, &io, &listener, &server](const boost::system::error_code &ec, int signal) {
        if (ec) {
            return;
        }
        if (signal == SIGHUP) {
            log::info("schema_cache.reload_requested");
            listener.requestReload();
            watchSignals(signals, io, listener, server);
            return;
        }
        log::info("server.stopping");
        // The server is closed before the I/O context stops, so no new connection is accepted.
        // Stopping the context makes every io.run() return.
        server.close();
        io.stop();
    });
}

// Every client connection holds a descriptor, and the soft limit is often as low as 1024 while
// the hard limit allows far more: take what the system grants before accepting anyone.
void raiseDescriptorLimit(std::size_t maxConnections)
{
    rlimit limit{};
    // If the limit cannot be read, nothing is raised or checked.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        // If raising fails, limit keeps the old values, and the check below uses those.
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) {
            limit = raised;
        }
    }
    // Database connections, storage files and the listener need descriptors besides clients.
    constexpr rlim_t kReserve = 64;
    // Example: 1000 connections need 1064 descriptors, so a soft limit of 1024 logs a warning. The
    // server starts anyway. An unlimited limit is never reported.
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < maxConnections + kReserve) {
        log::warning("server.descriptor_limit_low",
                     {{"descriptors", std::to_string(limit.rlim_cur)},
                      {"max_connections", std::to_string(maxConnections)}});
    }
}

} // namespace

int serve(const config::Settings &settings)
{
    raiseDescriptorLimit(settings.maxConnections);
    asio::io_context io(settings.ioThreads);
    asio::thread_pool blocking(kBlockingThreads);
    asio::thread_pool passwords(static_cast<std::size_t>(settings.authLimits.passwordThreads));
    asio::thread_pool mail(1);
    db::StatementCacheLimits cacheLimits;
    cacheLimits.maxBytes = settings.statementCacheBytes;
    cacheLimits.maxStatementBytes = settings.maxPreparedStatementBytes;
    db::Database database(io, settings.dbUrl, settings.dbPoolSize, settings.dbPoolTimeout,
                          settings.timezone, settings.statementTimeout, cacheLimits);
    schema::SchemaCacheHolder schemaHolder;
    schema::Listener listener(settings.dbUrl, settings.dbSchemas, schemaHolder);
    // The listener starts before any route exists, so the first requests find a schema when the
    // load finishes in time.
    listener.start();
    if (!listener.waitForFirstLoad(kFirstSchemaLoad)) {
        log::warning("schema_cache.not_loaded_yet");
    }

    runtime::Services services{settings, io, database, schemaHolder, blocking, passwords, mail};
    http::Router router;
    addRoutes(router, services);

    http::Limits limits;
    limits.maxHeaderBytes = settings.maxHeaderBytes;
    limits.defaultBodyBytes = settings.maxBodyBytes;
    limits.headerTimeout = settings.headerTimeout;
    limits.bodyTimeout = settings.bodyTimeout;
    limits.idleTimeout = settings.idleTimeout;
    limits.writeTimeout = settings.writeTimeout;
    limits.maxConnections = settings.maxConnections;
    limits.maxBodyBytesInFlight = settings.maxBodyBytesInFlight;
    http::Server server(io, router, limits);
    server.listen(settings.listen.host, settings.listen.port);
    log::info("server.listening", {{"address", settings.listen.host}, {"port", std::to_string(server.port())},
                                   {"public_url", settings.publicUrl}});

    asio::signal_set signals(io, SIGINT, SIGTERM, SIGHUP);
    watchSignals(signals, io, listener, server);

    std::vector<std::thread> threads;
    // The calling thread also runs io below. With ioThreads set to 4, three threads are started
    // here.
    for (int i = 1; i < settings.ioThreads; ++i) {
        threads.emplace_back([&io] { io.run(); });
    }
    io.run();
    for (auto &thread : threads) {
        thread.join();
    }
    // These joins run only after io has stopped. join waits for the work already queued in each
    // pool.
    blocking.join();
    passwords.join();
    mail.join();
    listener.stop();
    log::info("server.stopped");
    return 0;
}

} // namespace vendimo::app
