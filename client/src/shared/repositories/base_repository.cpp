/*
 * Runs every backend request under guardLoad with the repository's time limit. Each read goes
 * through a small free coroutine that holds the query by value, so the query lives as long as the
 * request. Writes ask for the written rows back. Both a policy refusal (SQLSTATE 42501) and an
 * empty result become the same ERR_PERMISSION_DENIED error. The client is the one injected or,
 * when none was given, the bootstrap's.
 */
#include "shared/repositories/base_repository.h"

#include "shared/data/supabase_bootstrap.h"
#include "shared/data/supabase_client.h"
#include "shared/errors/backend_error.h"

namespace {

// Each owns its query for as long as the request runs, which a time-out does not end.
QCoro::Task<QJsonArray> readRows(PostgrestQuery query)
{
    co_return co_await query.rows();
}

QCoro::Task<QJsonObject> readSingle(PostgrestQuery query)
{
    co_return co_await query.single();
}

QCoro::Task<std::optional<QJsonObject>> readMaybeSingle(PostgrestQuery query)
{
    co_return co_await query.maybeSingle();
}

QCoro::Task<qint64> readCount(PostgrestQuery query)
{
    // Asks for an exact count with head(), so no rows come back. A response that carries no count
    // reads as 0.
    query.select(QStringLiteral("*"), PostgrestQuery::Count::Exact).head();
    const PostgrestResponse response = co_await query.execute();
    co_return response.count.value_or(0);
}

QCoro::Task<QJsonArray> writeReturningRows(PostgrestQuery query)
{
    try {
        co_return co_await query.rows();
    } catch (const BackendError &error) {
        // SQLSTATE insufficient_privilege: a policy's check refused the row.
        if (error.code() != QLatin1String("42501"))
            throw;
    }
    // Only reached after a 42501 was caught; any other backend error has already been rethrown
    // unchanged.
    throw BackendError(QStringLiteral("ERR_PERMISSION_DENIED"), QStringLiteral("42501"), 403);
}

} // namespace

BaseRepository::BaseRepository(SupabaseClient *client, std::chrono::milliseconds loadLimit)
    : m_client(client)
    , m_loadLimit(loadLimit)
{}

SupabaseClient &BaseRepository::client() const
{
    return m_client ? *m_client : SupabaseBootstrap::client();
}

QJsonValue jsonOrNull(const std::optional<QString> &text)
{
    // A present empty string stays a string; only an absent value becomes JSON null.
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonOrNull(const std::optional<double> &number)
{
    return number ? QJsonValue(*number) : QJsonValue(QJsonValue::Null);
}

PostgrestQuery BaseRepository::from(const QString &table) const
{
    return client().from(table);
}

QCoro::Task<QJsonArray> BaseRepository::rows(PostgrestQuery query) const
{
    co_return co_await guardLoad(readRows(std::move(query)), m_loadLimit);
}

QCoro::Task<QJsonObject> BaseRepository::single(PostgrestQuery query) const
{
    co_return co_await guardLoad(readSingle(std::move(query)), m_loadLimit);
}

QCoro::Task<std::optional<QJsonObject>> BaseRepository::maybeSingle(PostgrestQuery query) const
{
    co_return co_await guardLoad(readMaybeSingle(std::move(query)), m_loadLimit);
}

QCoro::Task<qint64> BaseRepository::count(PostgrestQuery query) const
{
    co_return co_await guardLoad(readCount(std::move(query)), m_loadLimit);
}

QCoro::Task<QJsonArray> BaseRepository::writeRows(PostgrestQuery query) const
{
    // select() makes the write return its rows. An update that row-level security filters out
    // comes back empty and fails below, the same way as a refused insert.
    query.select();
    const QJsonArray written
        = co_await guardLoad(writeReturningRows(std::move(query)), m_loadLimit);
    if (written.isEmpty())
        throw BackendError(QStringLiteral("ERR_PERMISSION_DENIED"), QStringLiteral("42501"), 403);
    co_return written;
}

QCoro::Task<QJsonValue> BaseRepository::rpcValue(QString name, QJsonObject params) const
{
    SupabaseClient &backend = client();
    co_return co_await guardLoad(backend.rpc(std::move(name), std::move(params)), m_loadLimit);
}
