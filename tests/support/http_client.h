#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vendimo::test {

struct HttpResponse
{
    long status = 0;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;

    nlohmann::json json() const { return nlohmann::json::parse(body); }
    std::string header(const std::string &name) const;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// A blocking HTTP request through libcurl, for tests. `url` is absolute.
HttpResponse httpRequest(const std::string &method, const std::string &url, const Headers &headers = {},
                         const std::string &body = {});

} // namespace vendimo::test
