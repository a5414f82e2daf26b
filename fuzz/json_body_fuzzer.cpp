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

// The deepest nesting of arrays and objects as the parser reads the text. Counted through the
// parser's events rather than on the parsed value: a repeated key keeps only its last value, so
// a deep value under an earlier copy of the key is read but not kept.
struct DepthCounter : nlohmann::json_sax<nlohmann::json>
{
    std::size_t depth = 0;
    std::size_t deepest = 0;

    bool open()
    {
        deepest = std::max(deepest, ++depth);
        return true;
    }
    bool close()
    {
        --depth;
        return true;
    }
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t &) override { return true; }
    bool string(string_t &) override { return true; }
    bool binary(binary_t &) override { return true; }
    bool start_object(std::size_t) override { return open(); }
    bool key(string_t &) override { return true; }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        return false;
    }
};

std::size_t depthOf(std::string_view text)
{
    DepthCounter counter;
    nlohmann::json::sax_parse(text.begin(), text.end(), &counter);
    return counter.deepest;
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
    const auto depth = depthOf(text);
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
