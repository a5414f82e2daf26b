/*
 * Works out the client address behind an optional trusted proxy, and a key to group clients for
 * rate limiting. parse reduces text to a family and 16 bytes: it trims blanks, strips brackets and
 * turns IPv4-mapped IPv6 into IPv4, so addresses compare by value and not by spelling.
 * clientAddress reads X-Forwarded-For only when the socket peer is the configured proxy.
 * limiterKey puts every IPv6 address of one /64 network under one key.
 */
#include "auth/client_address.h"

#include <array>
#include <cstring>

#include <arpa/inet.h>

namespace vendimo::auth {
namespace {

// For IPv4 only the first four bytes are used, and the rest stay zero so that same() can compare
// all 16.
struct Parsed
{
    int family = 0;
    std::array<unsigned char, 16> bytes{};
};

std::optional<Parsed> parse(std::string_view text)
{
    std::string_view trimmed = text;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove_prefix(1);
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
    // Strips the brackets of a written IPv6 address, as in "[::1]".
    if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
        trimmed = trimmed.substr(1, trimmed.size() - 2);
    }
    // inet_pton needs a NUL-terminated string, so the text is copied. Anything longer than the
    // longest IPv6 text is refused first.
    if (trimmed.empty() || trimmed.size() > INET6_ADDRSTRLEN) {
        return std::nullopt;
    }
    const std::string terminated(trimmed);
    Parsed parsed;
    if (inet_pton(AF_INET, terminated.c_str(), parsed.bytes.data()) == 1) {
        parsed.family = AF_INET;
        return parsed;
    }
    if (inet_pton(AF_INET6, terminated.c_str(), parsed.bytes.data()) == 1) {
        parsed.family = AF_INET6;
        static constexpr std::array<unsigned char, 12> kMapped{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        // An address of the form "::ffff:a.b.c.d" keeps only its last four bytes and becomes IPv4,
        // so it equals the same address written plainly.
        if (std::memcmp(parsed.bytes.data(), kMapped.data(), kMapped.size()) == 0) {
            std::memmove(parsed.bytes.data(), parsed.bytes.data() + kMapped.size(), 4);
            std::memset(parsed.bytes.data() + 4, 0, 12);
            parsed.family = AF_INET;
        }
        return parsed;
    }
    return std::nullopt;
}

bool same(const Parsed &a, const Parsed &b)
{
    return a.family == b.family && a.bytes == b.bytes;
}

std::string format(const Parsed &address)
{
    std::array<char, INET6_ADDRSTRLEN> text{};
    // Writes the canonical text, so different spellings of one address give the same result.
    inet_ntop(address.family, address.bytes.data(), text.data(), text.size());
    return text.data();
}

} // namespace

std::string clientAddress(std::string_view socketAddress, std::optional<std::string_view> forwardedFor,
                          std::string_view trustedProxy)
{
    const auto socket = parse(socketAddress);
    const auto proxy = trustedProxy.empty() ? std::nullopt : parse(trustedProxy);
    // The socket text is returned unchanged when no proxy is set, either side cannot be parsed,
    // the peer is not the proxy, or the header is absent.
    if (!socket || !proxy || !same(*socket, *proxy) || !forwardedFor) {
        return std::string(socketAddress);
    }
    std::string_view rest = *forwardedFor;
    // Entries are read right to left, because the rightmost ones were appended by the trusted
    // proxy. Example: "A, P", where P is the proxy, gives A. When every entry is the proxy, the
    // socket address is returned.
    while (!rest.empty()) {
        const auto comma = rest.rfind(',');
        const auto entry = comma == std::string_view::npos ? rest : rest.substr(comma + 1);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
        const auto parsed = parse(entry);
        if (!parsed) {
            // Not an address: nothing left of it can be trusted either, so the proxy answers for it.
            break;
        }
        if (!same(*parsed, *proxy)) {
            return format(*parsed);
        }
    }
    return std::string(socketAddress);
}

std::string limiterKey(std::string_view address)
{
    auto parsed = parse(address);
    if (!parsed) {
        return std::string(address);
    }
    // The last 8 bytes are zeroed, so two addresses that differ only there share one key, with
    // "/64" appended. Text that cannot be parsed is used as the key unchanged.
    if (parsed->family == AF_INET6) {
        std::memset(parsed->bytes.data() + 8, 0, 8);
        return format(*parsed) + "/64";
    }
    return format(*parsed);
}

} // namespace vendimo::auth
