#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "api_request/types.h"

namespace vendimo::api_request {

// The parts of an HTTP request that a /rest/v1 request is read from.
struct RawRequest
{
    Method method = Method::Get;
    std::string_view path;  // after "/rest/v1/": "<table>" or "rpc/<function>", still encoded
    std::string_view query; // without the '?'
    std::optional<std::string_view> accept;
    std::optional<std::string_view> acceptProfile;
    std::optional<std::string_view> contentProfile;
    std::vector<std::string_view> prefer;
    std::string_view body;
};

// Reads a request into an ApiRequest, or the 4xx error it deserves, without consulting the
// database. `schemas` are the exposed schemas, the first being the default. A request asking for
// more than `limits` allow, or carrying a NUL byte in any value, is refused here.
Parsed<ApiRequest> parseApiRequest(const RawRequest &raw, const std::vector<std::string> &schemas,
                                   const RequestLimits &limits = {});

// The method of a request line, or nothing for a method /rest/v1 does not serve.
std::optional<Method> methodNamed(std::string_view name);

} // namespace vendimo::api_request
