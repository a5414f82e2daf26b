// The reader of every JSON document a client sends, with its nesting cap. Accepted documents are
// then walked the way the server walks them (copied, dumped), which recurses once per level.
//
// The input is written in the compact form of repeat_input.h: "\x1b{N:T}" stands for N copies of
// T, so a few bytes can nest a document far past the cap, and the custom mutator below wraps a
// value in many arrays or objects now and then. A plain input means itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "http/json_body.h"
#include "repeat_input.h"

namespace {

using vendimo::http::JsonRefusal;

// The deepest nesting of arrays and objects in a value, counted without recursion.
std::size_t depthOf(const nlohmann::json &value)
{
    std::size_t deepest = 0;
    std::vector<std::pair<const nlohmann::json *, std::size_t>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) {
            continue;
        }
        deepest = std::max(deepest, depth + 1);
        for (const auto &child : *node) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

void readWithCap(std::string_view text, std::size_t cap)
{
    const auto parsed = vendimo::http::parseClientJson(text, cap);
    const auto counted = vendimo::http::jsonNestingDepth(text, cap);
    FUZZ_CHECK(counted <= cap + 1);
    if (!parsed.value) {
        FUZZ_CHECK((parsed.refusal == JsonRefusal::TooDeep) == (counted > cap));
        return;
    }
    // The bracket count must agree with the parser about strings and escapes: a bracket hidden
    // from the count lets a deep document through the cap, a string's bracket counted refuses a
    // good one. The parser stops at a NUL byte (nlohmann reads it as the end of the input), so
    // brackets after one are counted but never parsed.
    const auto depth = depthOf(*parsed.value);
    FUZZ_CHECK(depth <= cap);
    if (text.find('\0') == std::string_view::npos) {
        FUZZ_CHECK(depth == counted);
    } else {
        FUZZ_CHECK(depth <= counted);
    }
    const nlohmann::json copy = *parsed.value;
    FUZZ_CHECK(nlohmann::json::parse(copy.dump()) == *parsed.value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static std::string expanded;
    vendimo::fuzz::expandRepeats(std::string_view(reinterpret_cast<const char *>(data), size),
                                 expanded);
    const std::string_view text = expanded;
    readWithCap(text, vendimo::http::maxJsonDepth);
    // A small cap puts the boundary within reach of small inputs.
    readWithCap(text, 3);
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t *data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed)
{
    return vendimo::fuzz::mutateWithWraps(data, size, maxSize, seed,
                                          [](std::string_view) { return std::size_t{0}; });
}
