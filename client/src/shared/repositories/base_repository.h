#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <type_traits>

class SupabaseClient;

// Base of repositories: the backend client and procedure calls with the 10-second limit.
// Errors pass through unchanged; pages map them with mapError.
class BaseRepository
{
public:
    virtual ~BaseRepository() = default;

protected:
    // Without a client, the one held by SupabaseBootstrap is taken at each call.
    explicit BaseRepository(SupabaseClient *client = nullptr);

    SupabaseClient &client() const;

    // Calls procedure `name`; T is void, QJsonValue, QJsonObject, QJsonArray, QString,
    // bool, double or qint64.
    template<typename T = QJsonValue>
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

    template<typename T>
    static T convert(const QJsonValue &value)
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
};
