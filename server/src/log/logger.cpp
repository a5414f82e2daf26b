/*
 * Writes structured log events, one JSON line each, to standard error, dropping those below a
 * process-wide minimum level.
 */
#include "log/logger.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include <nlohmann/json.hpp>

namespace vendimo::log {
namespace {

const char *levelName(Level level)
{
    switch (level) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warning: return "warning";
    case Level::Error: return "error";
    }
    return "info";
}

std::string utcNow()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // gmtime_r fills the caller's tm, so concurrent events never share a static result.
    gmtime_r(&seconds, &tm);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(millis));
    return buffer;
}

std::mutex g_mutex;
// Levels compare by declaration order, Debug lowest; atomic so setMinimumLevel may run while other
// threads log.
std::atomic<int> g_minimum{static_cast<int>(Level::Info)};

} // namespace

void setMinimumLevel(Level level)
{
    g_minimum = static_cast<int>(level);
}

bool enabled(Level level)
{
    // Relaxed ordering suffices because only this one value is read and no other data depends on
    // it.
    return static_cast<int>(level) >= g_minimum.load(std::memory_order_relaxed);
}

void event(Level level, std::string_view name, std::initializer_list<Field> fields)
{
    if (!enabled(level)) {
        return;
    }
    nlohmann::json line;
    line["time"] = utcNow();
    line["level"] = levelName(level);
    line["event"] = name;
    for (const auto &[key, value] : fields) {
        // A field named time, level or event, or one given twice, overwrites the earlier value.
        line[std::string(key)] = value;
    }
    // Indent -1 keeps the event on one line; replace substitutes invalid UTF-8 instead of
    // throwing.
    const auto text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // The lock covers only the write, so lines from different threads never interleave while
    // building them stays parallel.
    std::lock_guard lock(g_mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace vendimo::log
