// Bounds on what one request may cost: embedding depth and count, filter nodes, JSON depth, NUL
// bytes in values; and the small pieces that bound the server's own resources.
#include <gtest/gtest.h>

#include "api_request/api_request.h"
#include "db/types.h"
#include "http/json_body.h"
#include "http/server.h"

namespace {

using namespace vendimo;
using namespace vendimo::api_request;

// `rel(rel(...(id)...))`, `depth` embeddings deep.
std::string nestedSelect(std::size_t depth)
{
    // For depth 2 the loop gives "rel(rel(" and the return closes it as "rel(rel(id))"; depth 0
    // gives just "id".
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += "rel(";
    }
    return text + "id" + std::string(depth, ')');
}

// `count` sibling embeddings: `a0(id),a1(id),...`.
std::string siblingSelect(std::size_t count)
{
    // For count 2 this yields "id,a0:rel(id),a1:rel(id)". Each sibling embeds rel under its own
    // alias, so only the embedding count grows while the depth stays at 1.
    std::string text = "id";
    for (std::size_t i = 0; i < count; ++i) {
        text += ",a" + std::to_string(i) + ":rel(id)";
    }
    return text;
}

// `(or(or(...(a.eq.1)...)))`: the root, `depth` nested operators and one condition.
std::string nestedOr(std::size_t depth)
{
    // For depth 2 this yields "(or(or(a.eq.1)))". As the cases below bear out, nestedOr(126) is 1
    // + 126 + 1 = 128 nodes and is accepted, while 127 makes 129.
    std::string text = "(";
    for (std::size_t i = 0; i < depth; ++i) {
        text += "or(";
    }
    return text + "a.eq.1" + std::string(depth, ')') + ")";
}

// `count` plain filters: `c0=eq.1&c1=eq.1&...`.
std::string plainFilters(std::size_t count)
{
    // Only the first filter goes without a leading "&"; for count 2 the text is "c0=eq.1&c1=eq.1",
    // with a different column for each filter.
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += (i ? "&c" : "c") + std::to_string(i) + "=eq.1";
    }
    return text;
}

// One parse case: with no refusal the request must parse; otherwise it must be refused with that
// text.
struct LimitCase
{
    const char *name;
    std::string query;
    std::string body;                   // POST when not empty
    std::optional<std::string> refusal; // a piece of the error's message or details
};

// gtest prints a failing parameter through PrintTo, so only the case name is shown rather than
// queries 200000 levels deep.
void PrintTo(const LimitCase &c, std::ostream *os)
{
    *os << c.name;
}

class RequestBounds : public testing::TestWithParam<LimitCase>
{
};

TEST_P(RequestBounds, areCheckedBeforeAnyPlanning)
{
    const auto &c = GetParam();
    RawRequest raw;
    // An empty body gives a GET; the JSON-depth cases carry a body and so are sent as POST.
    raw.method = c.body.empty() ? Method::Get : Method::Post;
    raw.path = "things";
    raw.query = c.query;
    raw.body = c.body;
    // As the expected messages show, these are the embedding depth (8), the embedding count (32)
    // and the filter node budget (128); the 64-level JSON depth is not among them.
    const RequestLimits limits{8, 32, 128};
    auto parsed = parseApiRequest(raw, {"public"}, limits);
    if (!c.refusal) {
        // gtest evaluates the streamed text only when the expectation fails, and parsed then holds
        // an ApiError, so std::get cannot throw here; it shows why a case meant to pass was
        // refused.
        EXPECT_TRUE(std::holds_alternative<ApiRequest>(parsed))
            << std::get<errors::ApiError>(parsed).message << " "
            << std::get<errors::ApiError>(parsed).details.value_or("");
        return;
    }
    // ASSERT rather than EXPECT: had the request parsed, the std::get below would throw
    // bad_variant_access.
    ASSERT_TRUE(std::holds_alternative<errors::ApiError>(parsed));
    const auto &error = std::get<errors::ApiError>(parsed);
    EXPECT_EQ(error.status, 400);
    // The expected piece may sit in either the message or the details, so both are searched,
    // joined with a space.
    EXPECT_NE((error.message + " " + error.details.value_or("")).find(*c.refusal),
              std::string::npos)
        << error.message << " / " << error.details.value_or("");
}

// deepJson(2) is {"a":[[]]}. The object counts as a level: 63 arrays plus the object make 64 and
// pass, 64 arrays make 65 and are refused.
std::string deepJson(std::size_t depth)
{
    return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

// In treesAndFiltersTogether, 100 plain filters plus nestedOr(28), which is 30 nodes, come to 130,
// above 128. Each case's camelCase name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestBounds,
    testing::Values(
        LimitCase{"embedsAtTheDepthLimit", "select=" + nestedSelect(8), "", std::nullopt},
        LimitCase{"embedsOneLevelDeeper", "select=" + nestedSelect(9), "", "deeper than 8"},
        // The attack's shape: far past any limit, refused without recursing through it.
        LimitCase{"embedsHundredsOfThousandsDeep", "select=" + nestedSelect(200000), "",
                  "deeper than 8"},
        LimitCase{"embedsAtTheCountLimit", "select=" + siblingSelect(32), "", std::nullopt},
        LimitCase{"embedsOneTooMany", "select=" + siblingSelect(33), "", "more than 32 embeddings"},
        LimitCase{"filtersAtTheLimit", plainFilters(128), "", std::nullopt},
        LimitCase{"filtersOneTooMany", plainFilters(129), "", "at most 128"},
        LimitCase{"logicTreeAtTheLimit", "or=" + nestedOr(126), "", std::nullopt},
        LimitCase{"logicTreeOneNodeTooMany", "or=" + nestedOr(127), "", "more than 128"},
        LimitCase{"logicTreeHundredsOfThousandsDeep", "or=" + nestedOr(200000), "",
                  "more than 128"},
        // Trees and plain filters share one budget.
        LimitCase{"treesAndFiltersTogether", plainFilters(100) + "&or=" + nestedOr(28), "",
                  "at most 128"},
        LimitCase{"nulInAFilterValue", "name=eq.a%00b", "", "NUL"},
        LimitCase{"nulInAParameterName", "na%00me=eq.a", "", "NUL"},
        LimitCase{"nulInTheSelect", "select=id%00", "", "NUL"},
        LimitCase{"bodyAtTheJsonDepthLimit", "", deepJson(63), std::nullopt},
        LimitCase{"bodyOneLevelTooDeep", "", deepJson(64), "nested deeper than 64"},
        LimitCase{"bodyHundredsOfThousandsDeep", "", deepJson(200000), "nested deeper than 64"}),
    [](const testing::TestParamInfo<LimitCase> &param) { return std::string(param.param.name); });

// Called without limits, so parseApiRequest's defaults apply; %00 in an RPC argument must give a
// 400, not an argument cut short at the NUL.
TEST(RpcArgumentText, withANulByteIsRefusedNotCut)
{
    RawRequest raw;
    raw.method = Method::Get;
    raw.path = "rpc/find";
    raw.query = "code=abc%00def";
    auto parsed = parseApiRequest(raw, {"public"});
    ASSERT_TRUE(std::holds_alternative<errors::ApiError>(parsed));
    EXPECT_EQ(std::get<errors::ApiError>(parsed).status, 400);
}

// An input text and its expected element texts, exactly as they stand in the input apart from
// surrounding blanks.
struct ElementsCase
{
    const char *name;
    std::string text;
    std::vector<std::string> elements;
};

void PrintTo(const ElementsCase &c, std::ostream *os)
{
    *os << c.name;
}

class ArrayElements : public testing::TestWithParam<ElementsCase>
{
};

TEST_P(ArrayElements, areTheTextsAsSent)
{
    const auto &c = GetParam();
    // The parts are copied into std::string so they compare against the expected vector.
    auto parts = http::arrayElementTexts(c.text);
    EXPECT_EQ(std::vector<std::string>(parts.begin(), parts.end()), c.elements);
}

// Blanks around elements are dropped ("[1, \"a\" ,null]" gives "1", "\"a\"", "null"). Commas and
// brackets inside strings do not split. In "a\\" the backslash escapes the backslash, so the next
// quote ends the string. A non-array gives no elements, the same as "[]".
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrayElements,
    testing::Values(ElementsCase{"empty", "[]", {}}, ElementsCase{"blankInside", " [ \n ] ", {}},
                    ElementsCase{"scalars", "[1, \"a\" ,null]", {"1", "\"a\"", "null"}},
                    ElementsCase{"separatorsInsideStrings",
                                 R"([{"a":"x,]}"},{"b":"\",["}])",
                                 {R"({"a":"x,]}"})", R"({"b":"\",["})"}},
                    ElementsCase{"escapedBackslashBeforeQuote",
                                 R"(["a\\",{"b":1}])",
                                 {R"("a\\")", R"({"b":1})"}},
                    ElementsCase{"nestedValues",
                                 "[[1,[2,3]],{\"a\":{\"b\":[4]}}]",
                                 {"[1,[2,3]]", "{\"a\":{\"b\":[4]}}"}},
                    ElementsCase{"notAnArray", "{\"a\":1}", {}}),
    [](const testing::TestParamInfo<ElementsCase> &param) {
        return std::string(param.param.name);
    });

// A candidate text of textBytes bytes, checked against a cache already holding cachedStatements
// texts totalling cachedBytes; fits is the expected answer.
struct CacheCase
{
    const char *name;
    std::size_t textBytes;
    std::size_t cachedStatements;
    std::size_t cachedBytes;
    bool fits;
};

void PrintTo(const CacheCase &c, std::ostream *os)
{
    *os << c.name;
}

class PreparedStatementBudget : public testing::TestWithParam<CacheCase>
{
};

TEST_P(PreparedStatementBudget, keepsTextsWithinItsBytesAndCount)
{
    const auto &c = GetParam();
    // As the cases show: 1000 bytes in all, 300 bytes for any one text, 4 texts at most.
    const db::StatementCacheLimits limits{1000, 300, 4};
    EXPECT_EQ(db::fitsStatementCache(c.textBytes, c.cachedStatements, c.cachedBytes, limits),
              c.fits);
}

// In fillsTheBytesExactly, 800 + 200 = 1000 fits, while 800 + 201 = 1001 does not. countFull is
// refused on count alone, though 40 + 10 bytes is far under 1000. cacheAlreadyOver must say no
// even though the cache already holds 5000 bytes, more than the 1000 allowed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreparedStatementBudget,
    testing::Values(CacheCase{"emptyCache", 100, 0, 0, true},
                    CacheCase{"textAtTheSingleLimit", 300, 0, 0, true},
                    CacheCase{"textOverTheSingleLimit", 301, 0, 0, false},
                    CacheCase{"fillsTheBytesExactly", 200, 3, 800, true},
                    CacheCase{"oneByteOverTheBytes", 201, 3, 800, false},
                    CacheCase{"countFull", 10, 4, 40, false},
                    // A cache already past its budget (a smaller setting) never wraps around.
                    CacheCase{"cacheAlreadyOver", 1, 1, 5000, false}),
    [](const testing::TestParamInfo<CacheCase> &param) { return std::string(param.param.name); });

// One report is allowed per 10 s. Refused calls are counted, and the count is handed back on the
// next allowed call and then reset.
TEST(AcceptFailureLog, reportsOncePerPeriodWithTheCountHeldBack)
{
    using namespace std::chrono_literals;
    http::Throttle throttle(10s);
    // A fixed point rather than now(), so the test does not depend on the real clock.
    const auto start = std::chrono::steady_clock::time_point{} + 1h;
    // Preset to 99 to show that the first allowed call writes 0 rather than leaving it alone.
    std::size_t suppressed = 99;
    EXPECT_TRUE(throttle.allow(start, suppressed));
    EXPECT_EQ(suppressed, 0u);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_FALSE(throttle.allow(start + std::chrono::milliseconds(i), suppressed));
    }
    // The 1000 calls in the loop plus this one at 9999 ms make the 1001 held back. A call at
    // exactly 10 s is allowed, so the period's end is inclusive.
    EXPECT_FALSE(throttle.allow(start + 9999ms, suppressed));
    EXPECT_TRUE(throttle.allow(start + 10s, suppressed));
    EXPECT_EQ(suppressed, 1001u);
    // Nothing was refused since the report at 10 s, so the count here is 0.
    EXPECT_TRUE(throttle.allow(start + 25s, suppressed));
    EXPECT_EQ(suppressed, 0u);
}

} // namespace
