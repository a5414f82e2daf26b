/*
 * Builds the SQL for the auth.attempts table. recent counts an e-mail address's events of the last
 * day and readCounts turns that row into AttemptCounts. record inserts one event and removes up to
 * 100 rows older than a day in the same statement.
 */
#include "auth/attempts.h"

namespace vendimo::auth::attempt_sql {

db::Statement recent(const std::string &email)
{
    // Wrong passwords are filtered to the last hour inside the one-day window, so one query serves
    // both budgets.
    return {"select count(*) filter (where kind = 'code_sent'),"
            " count(*) filter (where kind = 'code_failed'),"
            " count(*) filter (where kind = 'password_failed' and created_at > now() - interval '1 hour')"
            " from auth.attempts where email = $1 and created_at > now() - interval '1 day'",
            {email}};
}

AttemptCounts readCounts(const db::QueryResult &result)
{
    AttemptCounts counts;
    // An empty result gives zeros. A NULL column reads as "0".
    if (result.rows.empty()) {
        return counts;
    }
    const auto &row = result.rows.front();
    counts.codesSent = std::stoll(row.at(0).value_or("0"));
    counts.codeFailures = std::stoll(row.at(1).value_or("0"));
    counts.passwordFailures = std::stoll(row.at(2).value_or("0"));
    return counts;
}

db::Statement record(const std::string &email, std::string_view kind)
{
    // Each event removes up to 100 expired ones, so the table never outgrows a day's traffic.
    return {"with pruned as (delete from auth.attempts where id in (select id from auth.attempts"
            " where created_at < now() - interval '1 day' order by created_at limit 100))"
            " insert into auth.attempts (email, kind) values ($1, $2)",
            {email, std::string(kind)}};
}

} // namespace vendimo::auth::attempt_sql
