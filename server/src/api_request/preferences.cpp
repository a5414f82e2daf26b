/*
 * Builds Preferences from Prefer header values. Each value is split at commas, each item is
 * trimmed of spaces and tabs and matched exactly. Unknown items are ignored, and a later item
 * overrides an earlier one of the same kind, across headers too.
 */
#include "api_request/preferences.h"

namespace vendimo::api_request {
namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

void apply(Preferences &prefer, std::string_view item)
{
    // The match is exact and case-sensitive: "return = minimal" or "Return=minimal" are ignored.
    if (item == "return=minimal")
        prefer.returning = Preferences::Return::Minimal;
    else if (item == "return=representation")
        prefer.returning = Preferences::Return::Representation;
    else if (item == "return=headers-only")
        prefer.returning = Preferences::Return::HeadersOnly;
    else if (item == "count=exact")
        prefer.count = Preferences::Count::Exact;
    else if (item == "count=planned")
        prefer.count = Preferences::Count::Planned;
    else if (item == "count=estimated")
        prefer.count = Preferences::Count::Estimated;
    else if (item == "resolution=merge-duplicates")
        prefer.resolution = Preferences::Resolution::MergeDuplicates;
    else if (item == "resolution=ignore-duplicates")
        prefer.resolution = Preferences::Resolution::IgnoreDuplicates;
    else if (item == "missing=default")
        prefer.missingDefault = true;
    else if (item == "missing=null")
        prefer.missingDefault = false;
}

} // namespace

Preferences parsePreferences(const std::vector<std::string_view> &headerValues)
{
    Preferences prefer;
    for (auto value : headerValues) {
        while (!value.empty()) {
            const auto comma = value.find(',');
            apply(prefer, trimmed(value.substr(0, comma)));
            // Empty items such as in "a,,b" are passed on and ignored; after a trailing comma the
            // value becomes empty and the loop ends.
            value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        }
    }
    return prefer;
}

} // namespace vendimo::api_request
