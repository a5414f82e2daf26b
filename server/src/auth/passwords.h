#pragma once

#include <utility>

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>

namespace vendimo::auth {

// Fewer characters than this are refused (counted as Unicode characters, not bytes).
constexpr std::size_t kMinPasswordLength = 6;

bool passwordLongEnough(std::string_view password);

// argon2id with libsodium's interactive limits (64 MiB): blocking, keep it off the I/O threads.
std::string hashPassword(std::string_view password);

enum class HashKind { Argon2id, Bcrypt, Unusable };

// What produced a stored hash: this server (argon2id), SQL through extensions.crypt (bcrypt, which
// the database verifies), or nothing usable (no password set).
HashKind hashKind(std::string_view storedHash);

// Blocking argon2id check; false for anything that is not an argon2id hash.
bool verifyArgon2(std::string_view password, std::string_view storedHash);

// A random password of `length` characters from letters and digits that are hard to confuse.
std::string generatePassword(std::size_t length = 16);

// Runs hashing and checks on the blocking pool, so the I/O threads never spend 64 MiB and tens of
// milliseconds on them. The pool's size bounds how many run at once; at most `maxPending` may wait,
// beyond that callers get the request rate-limit failure instead of an ever longer queue.
class PasswordHasher
{
public:
    PasswordHasher(boost::asio::thread_pool &pool, int maxPending);

    boost::asio::awaitable<std::string> hash(std::string password);
    boost::asio::awaitable<bool> verify(std::string password, std::string storedHash);
    // The same work as a failed check, for a sign-in with an unknown e-mail: both take as long.
    boost::asio::awaitable<void> verifyNothing(std::string password);

private:
    class Slot;

    boost::asio::thread_pool &m_pool;
    const int m_maxPending;
    std::atomic<int> m_pending{0};
    std::string m_dummyHash;
};

} // namespace vendimo::auth
