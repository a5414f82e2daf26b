// The query string of a /rest/v1 request: its decoded pairs, each reserved parameter through its
// own parser and every other one as a filter, as api_request reads them (the api_request target
// runs the same text through the whole request reader and the planner).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "api_request/filter_parser.h"
#include "api_request/order_parser.h"
#include "http/query_string.h"
#include "api_request/select_parser.h"
#include "fuzz_check.h"

namespace {

using namespace vendimo::api_request;
using namespace vendimo::http;

void readParameter(std::string_view key, const std::string &value)
{
    // Embedded relations prefix the reserved names: `rel.sub.order=...`, `rel.not.or=(...)`.
    const auto dot = key.rfind('.');
    const auto last = dot == std::string_view::npos ? key : key.substr(dot + 1);
    const auto prefix = dot == std::string_view::npos ? std::string_view() : key.substr(0, dot);
    if (key == "select") {
        (void)parseSelect(value);
    } else if (last == "order") {
        (void)parseOrder(value);
    } else if (last == "or" || last == "and") {
        const bool negated = prefix == "not" || prefix.ends_with(".not");
        (void)parseLogicTree(last == "or" ? LogicTree::Kind::Or : LogicTree::Kind::And, negated,
                             value);
    } else {
        (void)looksLikeFilter(value);
        (void)parseCondition(std::string(last), value);
        (void)parseCondition(std::string(last), value, true);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view query(reinterpret_cast<const char *>(data), size);
    for (const auto &[key, value] : splitQuery(query)) {
        readParameter(key, value);
    }
    // A value the client encodes reaches the parsers as it was sent, whatever its bytes.
    const auto encoded = percentEncode(query);
    FUZZ_CHECK(percentDecode(encoded) == query);
    const auto pairs = splitQuery("v=" + encoded + "&w=1");
    FUZZ_CHECK(pairs.size() == 2 && pairs[0].first == "v" && pairs[0].second == query);
    return 0;
}
