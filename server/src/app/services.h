#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include "config/settings.h"
#include "db/database.h"
#include "schema_cache/schema_cache.h"

namespace vendimo::app {

// What every endpoint module may use; owned by the App and alive while it serves.
struct Services
{
    const config::Settings &settings;
    boost::asio::io_context &io;
    db::Database &db;
    schema::SchemaCacheHolder &schema;
    // For blocking work kept off the I/O threads (password hashing, mail delivery, files).
    boost::asio::thread_pool &blocking;
};

} // namespace vendimo::app
