#pragma once

#include <optional>
#include <string>

namespace vendimo::operators {

struct OrganizationRequest
{
    std::string name;
    std::string ownerEmail;
    std::string ownerName; // empty: the account's own name, else the e-mail's local part
};

struct CreatedOrganization
{
    std::string id;
    std::string name;
    std::string ownerUserId;
    std::string ownerEmail;
    // Set only when the owner's account was created here: generated, shown once, stored only as
    // its hash, and marked to be changed at the first sign-in.
    std::optional<std::string> ownerPassword;
};

// Creates an organization whose principal administrator is the account of `ownerEmail`, creating
// that account (confirmed) when the e-mail has none. Everything happens in one transaction, so a
// refusal leaves neither an organization nor a new account behind. An account that already
// belongs to an organization is refused (auth::OperatorError): a user has one membership, and a
// repeated run could not show the first run's password again. Blocking.
CreatedOrganization createOrganization(const std::string &dbUrl,
                                       const OrganizationRequest &request);

} // namespace vendimo::operators
