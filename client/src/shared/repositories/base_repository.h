#pragma once

#include "shared/data/postgrest_query.h"
#include "shared/services/load_guard.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <optional>
#include <type_traits>

class SupabaseClient;

// A procedure argument that may be absent: the value, or JSON null.
QJsonValue jsonOrNull(const std::optional<QString> &text);
QJsonValue jsonOrNull(const std::optional<double> &number);

// Base of repositories, the only path to the backend: table reads and procedure calls, each
// under the load time limit. Errors pass through unchanged; pages map them with mapError.
class BaseRepository
{
public:
    virtual ~BaseRepository() = default;

protected:
    // Without a client, the one held by SupabaseBootstrap is taken at each call. `loadLimit`
    // bounds every read and procedure call.
    explicit BaseRepository(SupabaseClient *client = nullptr,
                            std::chrono::milliseconds loadLimit = loadTimeLimit);

    SupabaseClient &client() const;

    // A request on `table` over this repository's client, to hand to one of the reads below
    // (or to execute, for writes).
    PostgrestQuery from(const QString &table) const;

    // Reads under the load limit. The query is taken by value: the request may still be
    // running after a time-out, and it reads the query it was built from.
    QCoro::Task<QJsonArray> rows(PostgrestQuery query) const;
    // Exactly one row, else the backend's PGRST116 error.
    QCoro::Task<QJsonObject> single(PostgrestQuery query) const;
    // None for zero rows, an error for more than one.
    QCoro::Task<std::optional<QJsonObject>> maybeSingle(PostgrestQuery query) const;
    // The exact number of rows the query's filters match; no row is transferred.
    QCoro::Task<qint64> count(PostgrestQuery query) const;

    // A direct insert or update that must touch at least one row; the query is sent asking
    // for the written rows back. Row-level security refuses an insert with 42501 but filters
    // an update silently (zero rows), so both come out as the backend's ERR_PERMISSION_DENIED
    // instead of a generic failure or a success that changed nothing.
    QCoro::Task<QJsonArray> writeRows(PostgrestQuery query) const;

    // Calls procedure `name`; T is void, QJsonValue, QJsonObject, QJsonArray, QString,
    // bool, double or qint64.
    template <typename T = QJsonValue>
    QCoro::Task<T> rpc(QString name, QJsonObject params = {}) const
    {
        const QJsonValue value = co_await rpcValue(std::move(name), std::move(params));
        if constexpr (std::is_void_v<T>)
            co_return;
        else
            co_return convert<T>(value);
    }

private:
    QCoro::Task<QJsonValue> rpcValue(QString name, QJsonObject params) const;

    template <typename T> static T convert(const QJsonValue &value)
    {
        if constexpr (std::is_same_v<T, QJsonValue>)
            return value;
        else if constexpr (std::is_same_v<T, QJsonObject>)
            return value.toObject();
        else if constexpr (std::is_same_v<T, QJsonArray>)
            return value.toArray();
        else if constexpr (std::is_same_v<T, QString>)
            return value.toString();
        else if constexpr (std::is_same_v<T, bool>)
            return value.toBool();
        else if constexpr (std::is_same_v<T, double>)
            return value.toDouble();
        else if constexpr (std::is_same_v<T, qint64>)
            return value.toInteger();
        else
            static_assert(!sizeof(T), "unsupported procedure result type");
    }

    SupabaseClient *m_client;
    std::chrono::milliseconds m_loadLimit;
};
