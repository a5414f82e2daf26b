#pragma once

#include "shared/data/auth_user.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// Tokens of a signed-in user. The refresh token is a long-lived secret: it is only written
// through SessionStore and never logged.
class AuthSession
{
public:
    enum class Expiry {
        // A fresh answer of the service: it expires expires_in seconds from now by this
        // computer's clock, so a clock that is off does not make it look expired (and renewed
        // over and over) or valid for too long.
        FromLifetime,
        // A stored session: its expires_at was computed that way when it was received.
        Stored,
    };

    // None unless the JSON has an access token, a refresh token and a lifetime.
    static std::optional<AuthSession> fromJson(const QJsonObject &json, qint64 nowSeconds,
                                               Expiry expiry);

    QJsonObject toJson() const;

    const QString &accessToken() const { return m_accessToken; }
    const QString &refreshToken() const { return m_refreshToken; }
    qint64 expiresIn() const { return m_expiresIn; }
    // Unix seconds.
    qint64 expiresAt() const { return m_expiresAt; }
    const AuthUser &user() const { return m_user; }
    void setUser(const AuthUser &user) { m_user = user; }

    // How long before expiry the session is renewed: 90 s, or half the lifetime of short-lived
    // tokens (so a 10-second token is not refreshed in a loop).
    qint64 refreshMarginSeconds() const;
    bool needsRefresh(qint64 nowSeconds) const;
    bool isExpired(qint64 nowSeconds) const { return nowSeconds >= m_expiresAt; }

private:
    QString m_accessToken;
    QString m_refreshToken;
    QString m_tokenType;
    qint64 m_expiresIn = 0;
    qint64 m_expiresAt = 0;
    AuthUser m_user;
};
