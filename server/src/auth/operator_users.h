#pragma once

#include <stdexcept>
#include <string>

namespace vendimo::auth {

// A request an operator made that cannot be done; `what()` is the one line to print.
class OperatorError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct CreatedUser
{
    std::string id;
    std::string email;
    std::string password; // generated; shown once, stored only as its hash
};

// Creates a confirmed account with a generated password and `name` in its metadata (and
// must_change_password when asked), connecting to the database with `dbUrl`. Blocking.
CreatedUser createConfirmedUser(const std::string &dbUrl, const std::string &email, const std::string &name,
                                bool passwordChangeRequired);

} // namespace vendimo::auth
