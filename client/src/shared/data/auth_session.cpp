/*
 * Builds an AuthSession from the service's JSON or from stored JSON, writes it back in the same
 * shape, and decides when it needs refreshing. fromJson rejects JSON that lacks either token or a
 * positive lifetime. expires_at is taken from the JSON only for stored sessions; otherwise it is
 * computed from the local clock.
 */
#include "shared/data/auth_session.h"

#include <algorithm>

std::optional<AuthSession> AuthSession::fromJson(const QJsonObject &json, qint64 nowSeconds,
                                                Expiry expiry)
{
    AuthSession session;
    session.m_accessToken = json.value(QLatin1String("access_token")).toString();
    session.m_refreshToken = json.value(QLatin1String("refresh_token")).toString();
    // Falls back to "bearer" when the field is absent.
    session.m_tokenType = json.value(QLatin1String("token_type")).toString(QStringLiteral("bearer"));
    session.m_expiresIn = json.value(QLatin1String("expires_in")).toInteger();
    if (session.m_accessToken.isEmpty() || session.m_refreshToken.isEmpty()
        || session.m_expiresIn <= 0)
        return std::nullopt;
    const QJsonValue expiresAt = json.value(QLatin1String("expires_at"));
    // A fresh answer with expires_in 3600 at nowSeconds 1000 gets expires_at 4600, whatever
    // expires_at the service sent.
    session.m_expiresAt = expiry == Expiry::Stored && expiresAt.isDouble()
                              ? expiresAt.toInteger()
                              : nowSeconds + session.m_expiresIn;

    // The user is either nested under "user" or is the object itself when that carries an id
    // string; otherwise m_user stays default-built.
    const QJsonValue user = json.value(QLatin1String("user"));
    if (user.isObject())
        session.m_user = AuthUser::fromJson(user.toObject());
    else if (json.value(QLatin1String("id")).isString())
        session.m_user = AuthUser::fromJson(json);
    return session;
}

QJsonObject AuthSession::toJson() const
{
    return QJsonObject{
        {QStringLiteral("access_token"), m_accessToken},
        {QStringLiteral("token_type"), m_tokenType},
        {QStringLiteral("expires_in"), m_expiresIn},
        {QStringLiteral("expires_at"), m_expiresAt},
        {QStringLiteral("refresh_token"), m_refreshToken},
        {QStringLiteral("user"), m_user.json()},
    };
}

qint64 AuthSession::refreshMarginSeconds() const
{
    // expires_in 3600 gives 90, 10 gives 5, and 1 gives 0, which is raised to 1.
    return std::clamp<qint64>(m_expiresIn / 2, 1, 90);
}

bool AuthSession::needsRefresh(qint64 nowSeconds) const
{
    // With expires_at 4600 and a 90-second margin, a refresh is due from 4510 on.
    return nowSeconds >= m_expiresAt - refreshMarginSeconds();
}
