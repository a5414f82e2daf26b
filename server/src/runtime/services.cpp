/*
 * Maps an authenticated caller to the database role and JSON claims its statements run with.
 */
#include "runtime/services.h"

#include "jwt/identity.h"

namespace vendimo::runtime {

db::RequestRole roleOf(const jwt::Identity &caller)
{
    return db::RequestRole{caller.role, caller.claimsJson};
}

} // namespace vendimo::runtime
