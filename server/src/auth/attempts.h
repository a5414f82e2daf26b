#pragma once

#include <string>
#include <string_view>

#include "db/types.h"

namespace vendimo::auth {

// What an e-mail address used of its budgets: codes sent and wrong codes in the last 24 hours,
// wrong passwords in the last hour.
struct AttemptCounts
{
    long long codesSent = 0;
    long long codeFailures = 0;
    long long passwordFailures = 0;
};

namespace attempt_sql {

// One row: the counts of AttemptCounts for `email`.
db::Statement recent(const std::string &email);
AttemptCounts readCounts(const db::QueryResult &result);

// Records a wrong code or a wrong password for `email` (kind "code_failed" or "password_failed"),
// and drops some rows older than any budget looks at, so the table holds about a day of events.
db::Statement record(const std::string &email, std::string_view kind);

} // namespace attempt_sql

} // namespace vendimo::auth
