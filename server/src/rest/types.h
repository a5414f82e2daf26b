#pragma once

#include <cstdint>

#include "api_request/types.h"
#include "sql/types.h"

namespace vendimo::rest {

// What the response to a /rest/v1 request depends on, once its statements ran.
struct Answer
{
    api_request::Method method = api_request::Method::Get;
    bool rpc = false;
    bool singular = false;
    bool count = false;
    std::int64_t offset = 0; // first row of the page, for Content-Range
    sql::Query::Result result = sql::Query::Result::Rows;
    api_request::Preferences prefer;
};

} // namespace vendimo::rest
