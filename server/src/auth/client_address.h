#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vendimo::auth {

// The client a request counts against. From `trustedProxy` (when set and equal to the socket's
// address) the rightmost X-Forwarded-For entry that is a valid address other than the proxy's own:
// entries further left are whatever the client chose to send. Otherwise the socket's address.
std::string clientAddress(std::string_view socketAddress, std::optional<std::string_view> forwardedFor,
                          std::string_view trustedProxy);

// The key per-client limits count under: an IPv4 address as it is, an IPv4-mapped IPv6 address as
// its IPv4 address, any other IPv6 address by its /64 (one subscriber usually holds a whole /64).
std::string limiterKey(std::string_view address);

} // namespace vendimo::auth
