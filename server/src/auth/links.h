#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vendimo::auth {

// Whether the e-mail link may send a browser to `url`: the public address or a configured prefix,
// nothing else (a loopback address only when configured: any local program may listen there and
// would get the tokens in the link's answer). A prefix matches only at a path,
// query or fragment boundary, so "http://localhost.evil" or "https://shop.example@evil" never pass.
bool isAllowedRedirect(std::string_view url, std::string_view publicUrl,
                       const std::vector<std::string> &allowed);

// The e-mail link: GET /auth/v1/verify with the link token, the type and the redirect.
std::string verifyLink(std::string_view publicUrl, std::string_view linkToken, std::string_view type,
                       std::string_view redirect);

// `url` with a query parameter added before any fragment.
std::string withQueryParameter(std::string_view url, std::string_view name, std::string_view value);

// `url` with its fragment replaced by these parameters.
std::string withFragment(std::string_view url, const std::vector<std::pair<std::string, std::string>> &params);

} // namespace vendimo::auth
