#include "auth/links.h"

#include <cctype>

namespace vendimo::auth {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0
                   && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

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
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F || c == '\\') return true;
    }
    return false;
}

bool isLoopback(std::string_view url)
{
    for (std::string_view host : {"http://localhost", "http://127.0.0.1", "http://[::1]"}) {
        if (url.substr(0, host.size()) == host) {
            if (url.size() == host.size()) return true;
            const char next = url[host.size()];
            if (next == ':') {
                // A port, then a boundary: "http://localhost:3000@evil" must not pass.
                std::size_t i = host.size() + 1;
                while (i < url.size() && std::isdigit(static_cast<unsigned char>(url[i]))) ++i;
                return i > host.size() + 1 && (i == url.size() || url[i] == '/' || url[i] == '?' || url[i] == '#');
            }
            return next == '/' || next == '?' || next == '#';
        }
    }
    return false;
}

} // namespace

std::optional<std::string> queryParameter(std::string_view query, std::string_view name)
{
    std::size_t start = 0;
    while (start <= query.size()) {
        auto end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        const auto pair = query.substr(start, end - start);
        const auto eq = pair.find('=');
        const auto key = percentDecode(pair.substr(0, eq));
        if (key == name) {
            return eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1));
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::string percentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool isAllowedRedirect(std::string_view url, std::string_view publicUrl,
                       const std::vector<std::string> &allowed)
{
    if (url.empty() || hasUnsafeCharacter(url)) {
        return false;
    }
    if (isLoopback(url) || startsAtBoundary(url, publicUrl)) {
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
