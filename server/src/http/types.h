#pragma once

#include <utility>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "errors/errors.h"

namespace vendimo::http {

namespace beast_http = boost::beast::http;

using Request = beast_http::request<beast_http::string_body>;
// The request line and header fields, before any of the body is read.
using RequestHeader = beast_http::request_header<>;
using Response = beast_http::response<beast_http::string_body>;

struct Peer
{
    std::string address; // the client's IP address, for rate limits
};

using Handler = std::function<boost::asio::awaitable<Response>(Request, Peer)>;
// Looks at a request before its body is read (and before `100 Continue` is sent): a response
// refuses the request there, so a caller the route would refuse anyway cannot make the server
// hold its body. Nothing lets the request go on.
using PreCheck = std::function<std::optional<Response>(const RequestHeader &)>;

// A handler for every path under `prefix`, with the largest body it accepts.
struct Route
{
    std::string prefix;
    std::size_t bodyLimit = 0;
    Handler handler;
    PreCheck preCheck; // may be empty
};

// Picks a route by path prefix; the longest matching prefix wins.
class Router
{
public:
    void add(std::string prefix, std::size_t bodyLimit, Handler handler, PreCheck preCheck = {});
    const Route *match(std::string_view path) const;

private:
    std::vector<Route> m_routes;
};

// The path of a request target, without its query.
std::string_view pathOf(std::string_view target);
// The query of a request target, without the '?'; empty when there is none.
std::string_view queryOf(std::string_view target);

// One request header, if present.
std::optional<std::string_view> header(const RequestHeader &request, std::string_view name);

Response jsonResponse(unsigned version, int status, std::string body);
Response emptyResponse(unsigned version, int status);
Response errorResponse(unsigned version, const errors::ApiError &error);

} // namespace vendimo::http
