#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "schema_cache/schema_cache.h"

namespace vendimo::schema {

// Keeps the schema cache current: loads it at start and again on `NOTIFY pgrst, 'reload schema'`
// or when asked (SIGHUP). Runs on a thread of its own with a blocking connection, so the I/O
// threads never wait for the catalog.
class Listener
{
public:
    Listener(std::string conninfo, std::vector<std::string> schemas, SchemaCacheHolder &holder);
    ~Listener();
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    void start();
    void stop();
    void requestReload();
    // Blocks until the first load finished or `timeout` passed; true when a cache is loaded.
    bool waitForFirstLoad(std::chrono::milliseconds timeout);

private:
    void run();
    bool loadWith(void *conn);

    const std::string m_conninfo;
    const std::vector<std::string> m_schemas;
    SchemaCacheHolder &m_holder;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_reloadRequested{false};
    std::mutex m_mutex;
    std::condition_variable m_loaded;
    bool m_hasLoaded = false;
};

} // namespace vendimo::schema
