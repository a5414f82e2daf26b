#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vendimo::mail {

// One plain-text e-mail. Header values must not hold line breaks (render refuses them), so a
// value taken from a request can never add a header.
struct Message
{
    std::string from;    // "Name <address>" or a bare address
    std::string to;      // a bare address
    std::string subject; // UTF-8
    std::string body;    // UTF-8, lines separated by "\n"
};

// The message as RFC 5322 text with MIME headers: CRLF line ends, the subject (and a non-ASCII
// sender name) as RFC 2047 encoded words, the body as 8-bit UTF-8. `uniquePart` makes the
// Message-ID unique. Throws std::invalid_argument for a header value with a control character.
std::string render(const Message &message, std::chrono::system_clock::time_point now,
                   std::string_view uniquePart);

// RFC 2047 "B" encoded words for a header value; ASCII text is returned as it is.
std::string encodeHeaderText(std::string_view text);

// The address of a mailbox: "Name <a@b>" gives "a@b", a bare address itself.
std::string addressOf(std::string_view mailbox);

// The RFC 5322 date of a time, in UTC: "Mon, 02 Jan 2006 15:04:05 +0000".
std::string rfc5322Date(std::chrono::system_clock::time_point time);

} // namespace vendimo::mail
