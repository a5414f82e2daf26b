#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendimo::storage {

// One part of a multipart/form-data body.
struct FormPart
{
    std::string name;
    std::optional<std::string> filename;
    std::string contentType; // empty when the part names none
    std::string_view data;   // a view into the body it was parsed from
};

// Parses a multipart/form-data body given the request's Content-Type (which carries the
// boundary). Nothing when the body is not well formed.
std::optional<std::vector<FormPart>> parseMultipart(std::string_view contentType,
                                                    std::string_view body);

} // namespace vendimo::storage
