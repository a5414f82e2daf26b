#pragma once

// A compact form of fuzz input in which a few bytes stand for a long repetition, so that deep
// nesting is within a mutation's reach: nesting depth earns no new coverage, so libFuzzer never
// grows a plain input thousands of brackets deep by itself.
//
//   ESC '{' COUNT ':' TOKEN '}'
//
// stands for COUNT (1 to 7 decimal digits) copies of TOKEN: its first byte, whatever it is, and
// the bytes after it up to the next '}' ("\x1b{3:[}" is "[[[", "\x1b{2:}]}" is "}]}]"). Bytes
// that do not form a whole directive are kept as they are, so a plain input means itself. The
// expansion stops growing at kMaxExpandedSize bytes, copies past it are dropped.
//
// wrapValue() is the matching mutation: it wraps one JSON value of the input in a directive pair
// that opens and closes many arrays or objects around it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// libFuzzer's own mutation, for a custom mutator to fall back on.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t *data, std::size_t size, std::size_t maxSize);

namespace vendimo::fuzz {

inline constexpr std::size_t kMaxExpandedSize = 1u << 20;
inline constexpr char kRepeatMark = '\x1b';

struct RepeatDirective
{
    std::size_t count = 0;
    std::string_view token;
    std::size_t length = 0; // bytes of the directive itself
};

// The directive at the start of `input`, if one is there whole.
inline std::optional<RepeatDirective> repeatAt(std::string_view input)
{
    if (input.size() < 6 || input[0] != kRepeatMark || input[1] != '{') {
        return std::nullopt;
    }
    std::size_t at = 2;
    std::size_t count = 0;
    while (at < input.size() && at < 9 && input[at] >= '0' && input[at] <= '9') {
        count = count * 10 + static_cast<std::size_t>(input[at] - '0');
        ++at;
    }
    if (at == 2 || at + 2 >= input.size() || input[at] != ':') {
        return std::nullopt;
    }
    const auto tokenStart = at + 1;
    const auto close = input.find('}', tokenStart + 1);
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return RepeatDirective{count, input.substr(tokenStart, close - tokenStart), close + 1};
}

// The input with its directives expanded, into `out` (reused between runs to spare allocations).
inline void expandRepeats(std::string_view input, std::string &out)
{
    out.clear();
    while (!input.empty()) {
        const auto mark = input.find(kRepeatMark);
        const auto plain = input.substr(0, mark);
        out.append(plain.substr(0, kMaxExpandedSize - std::min(out.size(), kMaxExpandedSize)));
        if (mark == std::string_view::npos) {
            break;
        }
        input.remove_prefix(mark);
        const auto directive = repeatAt(input);
        if (!directive) {
            if (out.size() < kMaxExpandedSize) {
                out.push_back(kRepeatMark);
            }
            input.remove_prefix(1);
            continue;
        }
        const auto room = (kMaxExpandedSize - std::min(out.size(), kMaxExpandedSize))
                          / directive->token.size();
        for (std::size_t i = 0; i < std::min(directive->count, room); ++i) {
            out.append(directive->token);
        }
        input.remove_prefix(directive->length);
    }
}

namespace detail {

// How far a token moves the bracket depth: '[' and '{' open, ']' and '}' close.
inline long depthChange(std::string_view token)
{
    long change = 0;
    for (const char c : token) {
        change += (c == '[' || c == '{') ? 1 : (c == ']' || c == '}') ? -1 : 0;
    }
    return change;
}

// Where the JSON value that starts at `from` ends, read from the compact form: strings are
// skipped, a directive counts for its expansion. The end of `text` when the value does not close.
inline std::size_t valueEnd(std::string_view text, std::size_t from)
{
    long depth = 0;
    std::size_t at = from;
    while (at < text.size()) {
        const char c = text[at];
        if (c == kRepeatMark) {
            if (const auto directive = repeatAt(text.substr(at))) {
                depth += static_cast<long>(directive->count) * depthChange(directive->token);
                at += directive->length;
                if (depth <= 0) {
                    return at;
                }
                continue;
            }
        }
        if (c == '"') {
            for (++at; at < text.size() && text[at] != '"'; ++at) {
                at += text[at] == '\\' ? 1 : 0;
            }
            ++at;
            if (depth == 0) {
                return std::min(at, text.size());
            }
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth <= 0) {
                return depth == 0 ? at + 1 : at;
            }
        } else if (depth == 0 && (c == ',' || c == ' ' || c == '\n')) {
            return at;
        }
        ++at;
    }
    return text.size();
}

} // namespace detail

// Wraps a JSON value of data[jsonStart, size) in a pair of directives that nest it in up to
// 50 000 arrays or single-member objects. Returns the new size, or 0 when it does not fit.
inline std::size_t wrapValue(std::uint8_t *data, std::size_t size, std::size_t maxSize,
                             std::size_t jsonStart, std::minstd_rand &random)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    jsonStart = std::min(jsonStart, size);
    // Places a value may start: the start of the JSON, after ':', ',' or '[' outside strings.
    std::vector<std::size_t> starts{jsonStart};
    bool inString = false;
    for (std::size_t at = jsonStart; at < size; ++at) {
        const char c = text[at];
        if (inString) {
            at += c == '\\' ? 1 : 0;
            inString = c != '"';
        } else if (const auto directive = c == kRepeatMark ? repeatAt(text.substr(at))
                                                             : std::nullopt) {
            // A directive is whole or not at all: a value may follow it, not start inside it.
            at += directive->length - 1;
            starts.push_back(at + 1);
        } else if (c == '"') {
            inString = true;
        } else if (c == ':' || c == ',' || c == '[') {
            starts.push_back(at + 1);
        }
    }
    auto start = starts[random() % starts.size()];
    while (start < size && (text[start] == ' ' || text[start] == '\n' || text[start] == '\r')) {
        ++start;
    }
    const auto end = std::max(start, detail::valueEnd(text, start));

    // Mostly a few thousand levels and more: shallow nesting the fuzzer reaches without help.
    static constexpr std::size_t kCounts[] = {10, 100, 1000, 3000, 10000, 30000, 50000};
    const auto count = std::uniform_int_distribution<std::size_t>(
        1, kCounts[random() % std::size(kCounts)])(random);
    static constexpr std::string_view kPairs[][2] = {{"[", "]"}, {"{\"a\":", "}"}, {"[0,", "]"}};
    const auto &pair = kPairs[random() % std::size(kPairs)];
    const auto open = "\x1b{" + std::to_string(count) + ":" + std::string(pair[0]) + "}";
    const auto close = "\x1b{" + std::to_string(count) + ":" + std::string(pair[1]) + "}";
    if (size + open.size() + close.size() > maxSize) {
        return 0;
    }
    std::string wrapped;
    wrapped.reserve(size + open.size() + close.size());
    wrapped.append(text.substr(0, start))
        .append(open)
        .append(text.substr(start, end - start))
        .append(close)
        .append(text.substr(end));
    std::copy(wrapped.begin(), wrapped.end(), data);
    return wrapped.size();
}

// A custom mutator's body: now and then a wrap of a JSON value found from `jsonStart` on (which
// reads the input), otherwise libFuzzer's own mutations.
template <typename JsonStart>
std::size_t mutateWithWraps(std::uint8_t *data, std::size_t size, std::size_t maxSize,
                            unsigned int seed, JsonStart &&jsonStart)
{
    std::minstd_rand random(seed);
    if (random() % 4 == 0) {
        const std::string_view text(reinterpret_cast<const char *>(data), size);
        if (const auto wrapped = wrapValue(data, size, maxSize, jsonStart(text), random)) {
            return wrapped;
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

} // namespace vendimo::fuzz
