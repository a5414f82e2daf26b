#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vendimo::auth {

// Counts events per key (a client address) in fixed windows, in this process's memory. Keys whose
// window ended are pruned when the table grows, so memory stays bounded. When it is full of live
// keys, every key it cannot track shares one window of the same limit: an attacker with many
// addresses then exhausts only that shared budget, never gets an unlimited one.
class RateLimiter
{
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(int limit, std::chrono::seconds window, std::size_t maxKeys = 100000);

    // Counts one event for `key`; false (and not counted) when the key used up its window.
    bool allow(const std::string &key, Clock::time_point now = Clock::now());
    // Whether `key` used up its window, without counting anything.
    bool exhausted(const std::string &key, Clock::time_point now = Clock::now());

private:
    struct Window
    {
        Clock::time_point start;
        int count = 0;
    };

    void prune(Clock::time_point now);
    Window *find(const std::string &key, bool track, Clock::time_point now);

    const int m_limit;
    const std::chrono::seconds m_window;
    const std::size_t m_maxKeys;
    std::mutex m_mutex;
    std::unordered_map<std::string, Window> m_windows;
    Window m_overflow;
};

} // namespace vendimo::auth
