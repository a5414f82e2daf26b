#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace vendimo::fuzz {

// A fuzz input written like an HTTP/1.1 request, so that seeds read as the requests they stand
// for: a request line, `Name: value` header lines, a blank line, then the body byte for byte.
// Lines of the head end in "\n" or "\r\n"; a head without a blank line has an empty body.
struct RawMessage
{
    std::string_view requestLine;
    std::vector<std::pair<std::string_view, std::string_view>> headers;
    std::string_view body;
};

inline RawMessage splitMessage(std::string_view input)
{
    RawMessage message;
    bool first = true;
    while (!input.empty()) {
        const auto newline = input.find('\n');
        auto line = input.substr(0, newline);
        input = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (first) {
            message.requestLine = line;
            first = false;
            continue;
        }
        if (line.empty()) {
            message.body = input;
            break;
        }
        // An HTTP parser drops the optional whitespace around a value.
        const auto colon = line.find(':');
        auto value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
            value.remove_prefix(1);
        }
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
            value.remove_suffix(1);
        }
        message.headers.emplace_back(line.substr(0, colon), value);
    }
    return message;
}

// Whether `inner` lies within `outer`'s bytes (an empty view anywhere counts).
inline bool viewsInto(std::string_view inner, std::string_view outer)
{
    if (inner.empty()) {
        return true;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(outer.data());
    const auto at = reinterpret_cast<std::uintptr_t>(inner.data());
    return at >= begin && at + inner.size() <= begin + outer.size();
}

} // namespace vendimo::fuzz
