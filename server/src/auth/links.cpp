/*
 * Builds and checks the URLs of the e-mail flow: the allow test for redirect targets, the verify
 * link placed in mails, and helpers that add a query parameter or set fragment parameters on a
 * redirect. Each name and value put into a URL here goes through percentEncode.
 */
#include "auth/links.h"

#include "http/query_string.h"

namespace vendimo::auth {
namespace {

using http::percentEncode;

bool startsAtBoundary(std::string_view url, std::string_view prefix)
{
    if (prefix.empty() || url.substr(0, prefix.size()) != prefix) {
        return false;
    }
    if (url.size() == prefix.size() || prefix.back() == '/') {
        return true;
    }
    const char next = url[prefix.size()];
    return next == '/' || next == '?' || next == '#';
}

bool hasUnsafeCharacter(std::string_view url)
{
    // Refuses space, control bytes, DEL and backslash, so no whitespace or backslash can change
    // how a browser splits the target; bytes above 0x7F pass.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F || c == '\\') return true;
    }
    return false;
}

} // namespace

bool isAllowedRedirect(std::string_view url, std::string_view publicUrl,
                       const std::vector<std::string> &allowed)
{
    if (url.empty() || hasUnsafeCharacter(url)) {
        return false;
    }
    if (startsAtBoundary(url, publicUrl)) {
        return true;
    }
    for (const auto &prefix : allowed) {
        if (startsAtBoundary(url, prefix)) return true;
    }
    return false;
}

std::string verifyLink(std::string_view publicUrl, std::string_view linkToken, std::string_view type,
                       std::string_view redirect)
{
    return std::string(publicUrl) + "/auth/v1/verify?token=" + percentEncode(linkToken)
           + "&type=" + percentEncode(type) + "&redirect_to=" + percentEncode(redirect);
}

std::string withQueryParameter(std::string_view url, std::string_view name, std::string_view value)
{
    const auto hash = url.find('#');
    const auto base = url.substr(0, hash);
    const char separator = base.find('?') == std::string_view::npos ? '?' : '&';
    std::string out(base);
    out += separator;
    out += percentEncode(name) + "=" + percentEncode(value);
    if (hash != std::string_view::npos) {
        out += url.substr(hash);
    }
    return out;
}

// Any existing fragment is dropped; {{"a","1"},{"b","2"}} gives "#a=1&b=2", and an empty list
// leaves the URL with no fragment.
std::string withFragment(std::string_view url, const std::vector<std::pair<std::string, std::string>> &params)
{
    std::string out(url.substr(0, url.find('#')));
    char separator = '#';
    for (const auto &[name, value] : params) {
        out += separator;
        out += percentEncode(name) + "=" + percentEncode(value);
        separator = '&';
    }
    return out;
}

} // namespace vendimo::auth
