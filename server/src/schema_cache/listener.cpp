/*
 * Keeps the shared schema cache current from a thread of its own that holds one blocking libpq
 * connection. run connects, issues LISTEN on the pgrst channel and loads the catalog at once. It
 * then alternates between draining queued notifications and polling the socket briefly, so stop()
 * is noticed within about kPollMillis. A reload is triggered by a notification with an empty or
 * "reload schema" payload, or by requestReload, and a burst of notifications within
 * kDebounceMillis collapses into one load. loadWith publishes each new cache through the holder
 * and wakes waitForFirstLoad after the first success; a failed connect or a lost connection waits
 * kReconnectDelay and starts over.
 */
#include "schema_cache/listener.h"

#include <poll.h>

#include <libpq-fe.h>

#include "log/logger.h"

namespace vendimo::schema {
namespace {

// This poll timeout bounds how long stop() waits for the loop to see m_stopping, apart from a load
// or reconnect delay already in progress.
constexpr int kPollMillis = 250;
constexpr auto kReconnectDelay = std::chrono::seconds(1);
// Notifications that arrive within this window are served by one reload (a migration sends many).
constexpr int kDebounceMillis = 100;

// Every item is quoted, with quote and backslash escaped. For example, a and b"c give
// {"a","b\"c"}, and an empty list gives {}.
std::string postgresArray(const std::vector<std::string> &items)
{
    std::string text = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) text += ',';
        text += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text + "}";
}

bool waitReadable(PGconn *conn, int millis)
{
    // A return of 0 (timeout) and -1 (error) both count as not readable; the caller simply loops
    // again.
    pollfd fd{PQsocket(conn), POLLIN, 0};
    return ::poll(&fd, 1, millis) > 0;
}

// Consumes every queued notification; true when one of them asks for a schema reload.
bool takeReloadNotifications(PGconn *conn)
{
    bool reloadAsked = false;
    // PQnotifies returns only notifications libpq has already read, and each one must be released
    // with PQfreemem. The loop drains all of them even after a reload is found, so they cannot set
    // off a second reload later.
    while (PGnotify *notify = PQnotifies(conn)) {
        const std::string payload = notify->extra ? notify->extra : "";
        reloadAsked = reloadAsked || payload.empty() || payload == "reload schema";
        PQfreemem(notify);
    }
    return reloadAsked;
}

} // namespace

Listener::Listener(std::string conninfo, std::vector<std::string> schemas, SchemaCacheHolder &holder)
    : m_conninfo(std::move(conninfo))
    , m_schemas(std::move(schemas))
    , m_holder(holder)
{}

Listener::~Listener()
{
    stop();
}

void Listener::start()
{
    // Call start once: assigning to a std::thread that is still joinable calls std::terminate.
    m_thread = std::thread([this] { run(); });
}

void Listener::stop()
{
    // m_stopping is set before the join so the loop exits at its next check. The join may still
    // wait out a poll timeout, a one-second delay or a catalog load in progress.
    m_stopping = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void Listener::requestReload()
{
    // The flag is read with exchange(false) at the next loop turn on a live connection, so several
    // requests made before then give a single load.
    m_reloadRequested = true;
}

bool Listener::waitForFirstLoad(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The predicate covers a load that finished before this call and spurious wakeups. The result
    // is false when the timeout passes first.
    return m_loaded.wait_for(lock, timeout, [this] { return m_hasLoaded; });
}

bool Listener::loadWith(void *handle)
{
    auto *conn = static_cast<PGconn *>(handle);
    // Schema names travel as one text[] parameter in text format rather than being spliced into
    // the SQL.
    const std::string schemas = postgresArray(m_schemas);
    const char *params[] = {schemas.c_str()};
    PGresult *result = PQexecParams(conn, SchemaCache::catalogQuery(), 1, nullptr, params, nullptr,
                                    nullptr, 0);
    // The catalog query aggregates everything into one row holding one JSON document; any other
    // shape counts as a failure.
    const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1;
    if (!ok) {
        log::error("schema_cache.load_failed", {{"error", PQresultErrorMessage(result)}});
        PQclear(result);
        return false;
    }
    try {
        // Malformed JSON or a missing key throws inside fromCatalogJson. In that case the previous
        // cache stays in the holder.
        auto cache = std::make_shared<const SchemaCache>(
            SchemaCache::fromCatalogJson(PQgetvalue(result, 0, 0), m_schemas));
        log::info("schema_cache.loaded", {{"tables", std::to_string(cache->tables.size())},
                                          {"functions", std::to_string(cache->functions.size())}});
        m_holder.replace(std::move(cache));
    } catch (const std::exception &e) {
        log::error("schema_cache.load_failed", {{"error", e.what()}});
        PQclear(result);
        return false;
    }
    PQclear(result);
    {
        // The flag is set under the mutex, so waitForFirstLoad cannot check the predicate and then
        // miss this notify.
        std::lock_guard lock(m_mutex);
        m_hasLoaded = true;
    }
    m_loaded.notify_all();
    return true;
}

void Listener::run()
{
    while (!m_stopping) {
        PGconn *conn = PQconnectdb(m_conninfo.c_str());
        if (PQstatus(conn) != CONNECTION_OK) {
            log::error("schema_cache.connect_failed", {{"error", PQerrorMessage(conn)}});
            PQfinish(conn);
            std::this_thread::sleep_for(kReconnectDelay);
            continue;
        }
        // LISTEN is issued before the first load, so changes made during that load queue up as
        // notifications instead of being lost.
        PQclear(PQexec(conn, "listen pgrst"));
        // A reconnect may have missed notifications: always reload after (re)connecting.
        bool reload = true;
        while (!m_stopping && PQstatus(conn) == CONNECTION_OK) {
            if (reload || m_reloadRequested.exchange(false)) {
                reload = false;
                // A failed load is retried on the same connection after one second, for as long as
                // the connection stays up.
                if (!loadWith(conn)) {
                    std::this_thread::sleep_for(kReconnectDelay);
                    reload = true;
                }
                continue;
            }
            // Notifications that arrived while a load ran already sit in libpq's queue, where
            // waiting on the socket would not see them.
            bool reloadAsked = takeReloadNotifications(conn);
            if (!reloadAsked) {
                // On timeout the loop goes back to the top, where it rechecks m_stopping and
                // m_reloadRequested.
                if (!waitReadable(conn, kPollMillis)) {
                    continue;
                }
                // PQconsumeInput returns 0 when the connection is broken; the connection is then
                // closed and reopened.
                if (PQconsumeInput(conn) == 0) {
                    break;
                }
                reloadAsked = takeReloadNotifications(conn);
            }
            if (reloadAsked) {
                // There is only one extra wait, of up to 100 ms. Notifications arriving within it
                // are discarded, because the coming reload covers them; a longer burst can still
                // cause a second reload.
                if (waitReadable(conn, kDebounceMillis)) {
                    PQconsumeInput(conn);
                    takeReloadNotifications(conn);
                }
                reload = true;
            }
        }
        // Reached both on stop and on a broken connection.
        PQfinish(conn);
        if (!m_stopping) {
            log::warning("schema_cache.listener_reconnecting");
            std::this_thread::sleep_for(kReconnectDelay);
        }
    }
}

} // namespace vendimo::schema
