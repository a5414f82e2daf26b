/*
 * Routes requests by path prefix and offers small helpers for request targets, headers and
 * responses. Router::add keeps its routes sorted longest prefix first, so Router::match can return
 * its first hit.
 */
#include "http/types.h"

#include <algorithm>

namespace vendimo::http {

void Router::add(std::string prefix, std::size_t bodyLimit, Handler handler, PreCheck preCheck)
{
    m_routes.push_back(Route{std::move(prefix), bodyLimit, std::move(handler), std::move(preCheck)});
    // Sorting on every add keeps the longest prefix first: with "/rest" and "/rest/v1" added,
    // "/rest/v1/x" reaches "/rest/v1" before "/rest" is tried.
    std::sort(m_routes.begin(), m_routes.end(),
              [](const Route &a, const Route &b) { return a.prefix.size() > b.prefix.size(); });
}

const Route *Router::match(std::string_view path) const
{
    for (const auto &route : m_routes) {
        // substr stops at the path's end, so a path shorter than the prefix just compares unequal
        // instead of reading past it.
        if (path.substr(0, route.prefix.size()) != route.prefix) {
            continue;
        }
        // "/rest/v1" matches "/rest/v1" and "/rest/v1/x", never "/rest/v10".
        if (path.size() == route.prefix.size() || route.prefix.back() == '/'
            || path[route.prefix.size()] == '/') {
            return &route;
        }
    }
    return nullptr;
}

std::string_view pathOf(std::string_view target)
{
    // With no '?' find gives npos, and substr(0, npos) keeps the whole target.
    return target.substr(0, target.find('?'));
}

std::string_view queryOf(std::string_view target)
{
    const auto mark = target.find('?');
    // "/a?x=1" gives "x=1"; "/a?" gives an empty query, the same as having none.
    return mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
}

std::optional<std::string_view> header(const RequestHeader &request, std::string_view name)
{
    // Only the first field of this name is found; the returned view points into the request and
    // lives only as long as it does.
    auto it = request.find(boost::beast::string_view(name.data(), name.size()));
    if (it == request.end()) {
        return std::nullopt;
    }
    auto value = it->value();
    return std::string_view(value.data(), value.size());
}

Response jsonResponse(unsigned version, int status, std::string body)
{
    Response response{static_cast<beast_http::status>(status), version};
    response.set(beast_http::field::content_type, "application/json; charset=utf-8");
    response.body() = std::move(body);
    return response;
}

Response emptyResponse(unsigned version, int status)
{
    return Response{static_cast<beast_http::status>(status), version};
}

Response errorResponse(unsigned version, const errors::ApiError &error)
{
    return jsonResponse(version, error.status, errors::postgrestBody(error));
}

} // namespace vendimo::http
