#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include "config/settings.h"
#include "db/database.h"
#include "schema_cache/schema_cache.h"

namespace vendimo::jwt {
struct Identity;
}

namespace vendimo::runtime {

// What every endpoint module may use; owned by the App and alive while it serves. It lives below
// the endpoint modules so they share it without reaching up into the application that wires them.
struct Services
{
    const config::Settings &settings;
    boost::asio::io_context &io;
    db::Database &db;
    schema::SchemaCacheHolder &schema;
    // For blocking file work kept off the I/O threads.
    boost::asio::thread_pool &blocking;
    // Password hashing and checks only: a flood of wrong passwords waits here, never in front of
    // file or mail work.
    boost::asio::thread_pool &passwords;
    // Mail delivery, one message at a time: a slow SMTP server holds only this thread.
    boost::asio::thread_pool &mail;
};

// The database role and claims a statement of this caller runs with.
db::RequestRole roleOf(const jwt::Identity &caller);

} // namespace vendimo::runtime
