/*
 * Password hashing and checking with libsodium's argon2id, a password generator, and
 * PasswordHasher, which moves that slow work onto a thread pool. Each PasswordHasher call takes a
 * Slot before spawning its job, so the pending count covers waiting and running jobs alike, and an
 * overfull queue is refused before any work is queued. The jobs take the password by value and
 * wipe their copy once they are done with it.
 */
#include "auth/passwords.h"

#include <stdexcept>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <sodium.h>

#include "auth/failure.h"
#include "auth/secrets.h"

namespace vendimo::auth {
namespace asio = boost::asio;

namespace {

// No 0/O, 1/l/I: an operator may have to read the password aloud.
constexpr std::string_view kPasswordAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";

// Only the coroutine's copy of the password is wiped; the returned hash is kept.
asio::awaitable<std::string> hashJob(std::string password)
{
    auto hashed = hashPassword(password);
    sodium_memzero(password.data(), password.size());
    co_return hashed;
}

asio::awaitable<bool> verifyJob(std::string password, std::string storedHash)
{
    const bool ok = verifyArgon2(password, storedHash);
    sodium_memzero(password.data(), password.size());
    co_return ok;
}

} // namespace

// Holds one place in the queue for as long as a job waits or runs.
class PasswordHasher::Slot
{
public:
    explicit Slot(PasswordHasher &hasher)
        : m_hasher(hasher)
    {
        // fetch_add returns the previous count: with maxPending 4 and 4 already pending, this call
        // would be the fifth, so it undoes its increment before throwing to keep the count exact.
        if (m_hasher.m_pending.fetch_add(1) >= m_hasher.m_maxPending) {
            m_hasher.m_pending.fetch_sub(1);
            throw failures::requestRateLimit();
        }
    }
    // The destructor runs when the owning coroutine finishes or throws, releasing the place either
    // way.
    ~Slot() { m_hasher.m_pending.fetch_sub(1); }
    Slot(const Slot &) = delete;
    Slot &operator=(const Slot &) = delete;

private:
    PasswordHasher &m_hasher;
};

bool passwordLongEnough(std::string_view password)
{
    // "ééé" is 6 bytes but 3 characters, so it is still too short.
    std::size_t characters = 0;
    for (unsigned char c : password) {
        if ((c & 0xC0) != 0x80) ++characters;
    }
    return characters >= kMinPasswordLength;
}

std::string hashPassword(std::string_view password)
{
    initCrypto();
    // crypto_pwhash_STRBYTES holds the NUL-terminated encoded hash; returning out copies it up to
    // that NUL.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("password hashing ran out of memory");
    }
    return out;
}

HashKind hashKind(std::string_view storedHash)
{
    // rfind at position 0 is a starts-with test; anything that is neither argon2id nor a
    // $2a$/$2b$/$2y$ bcrypt string, empty included, is Unusable.
    if (storedHash.rfind("$argon2id$", 0) == 0) return HashKind::Argon2id;
    if (storedHash.rfind("$2a$", 0) == 0 || storedHash.rfind("$2b$", 0) == 0 || storedHash.rfind("$2y$", 0) == 0) {
        return HashKind::Bcrypt;
    }
    return HashKind::Unusable;
}

bool verifyArgon2(std::string_view password, std::string_view storedHash)
{
    // Text as long as or longer than the encoded-hash buffer is refused before it is copied for
    // libsodium.
    if (hashKind(storedHash) != HashKind::Argon2id || storedHash.size() >= crypto_pwhash_STRBYTES) {
        return false;
    }
    initCrypto();
    // libsodium wants a NUL-terminated hash.
    const std::string terminated(storedHash);
    return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

std::string generatePassword(std::size_t length)
{
    initCrypto();
    std::string password;
    password.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // randombytes_uniform picks each index uniformly over the alphabet's size, without modulo
        // bias.
        password += kPasswordAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kPasswordAlphabet.size()))];
    }
    return password;
}

PasswordHasher::PasswordHasher(asio::thread_pool &pool, int maxPending)
    : m_pool(pool)
    , m_maxPending(maxPending)
    , m_dummyHash(hashPassword(randomToken(16)))
{}

asio::awaitable<std::string> PasswordHasher::hash(std::string password)
{
    // The Slot lives in this coroutine's frame until the pooled job has finished.
    Slot slot(*this);
    co_return co_await asio::co_spawn(m_pool, hashJob(std::move(password)), asio::use_awaitable);
}

asio::awaitable<bool> PasswordHasher::verify(std::string password, std::string storedHash)
{
    Slot slot(*this);
    co_return co_await asio::co_spawn(m_pool, verifyJob(std::move(password), std::move(storedHash)),
                                      asio::use_awaitable);
}

asio::awaitable<void> PasswordHasher::verifyNothing(std::string password)
{
    Slot slot(*this);
    // The result is thrown away; only the time spent matters.
    co_await asio::co_spawn(m_pool, verifyJob(std::move(password), m_dummyHash), asio::use_awaitable);
}

} // namespace vendimo::auth
