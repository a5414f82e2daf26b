/*
 * Implements the fixed-window counter declared in the header. Both allow and exhausted hold the
 * mutex and look the key up through find. find creates a window only when asked to, prunes ended
 * windows only when the table is at capacity, and falls back to the shared overflow window when
 * the table is still full.
 */
#include "auth/rate_limiter.h"

namespace vendimo::auth {

RateLimiter::RateLimiter(int limit, std::chrono::seconds window, std::size_t maxKeys)
    : m_limit(limit)
    , m_window(window)
    , m_maxKeys(maxKeys)
{}

// With track false an unknown key gives nullptr. With track true a new key gets a window starting
// at now with count 0, or gets m_overflow when pruning freed no room.
RateLimiter::Window *RateLimiter::find(const std::string &key, bool track, Clock::time_point now)
{
    auto it = m_windows.find(key);
    if (it == m_windows.end()) {
        if (!track) {
            return nullptr;
        }
        if (m_windows.size() >= m_maxKeys) {
            prune(now);
        }
        if (m_windows.size() >= m_maxKeys) {
            return &m_overflow;
        }
        it = m_windows.emplace(key, Window{now, 0}).first;
    }
    return &it->second;
}

bool RateLimiter::allow(const std::string &key, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    auto &window = *find(key, true, now);
    // A window that ran its full length restarts at this event, the overflow window included: with
    // a 60 s window started at t=0, an event at t=60 opens a new one.
    if (now - window.start >= m_window) {
        window = Window{now, 0};
    }
    // A refused event is not counted, so refusals never push the window further past the limit.
    if (window.count >= m_limit) {
        return false;
    }
    ++window.count;
    return true;
}

bool RateLimiter::exhausted(const std::string &key, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    auto *window = find(key, false, now);
    // An untracked key in a full table is judged by the overflow window that allow would use for
    // it, but without pruning first.
    if (!window && m_windows.size() >= m_maxKeys) {
        window = &m_overflow;
    }
    // An ended window counts as not exhausted even before allow has reset it.
    return window && now - window->start < m_window && window->count >= m_limit;
}

void RateLimiter::prune(Clock::time_point now)
{
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (now - it->second.start >= m_window) {
            it = m_windows.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace vendimo::auth
