/*
 * A value type for the service's user: id, email and both metadata objects are read once by
 * fromJson, and the whole JSON is also kept as received, so that AuthSession::toJson can write it
 * back unchanged.
 */
#pragma once

#include <QJsonObject>
#include <QString>

// The signed-in user as the authentication service describes it.
class AuthUser
{
public:
    static AuthUser fromJson(const QJsonObject &json);

    const QString &id() const { return m_id; }
    const QString &email() const { return m_email; }
    const QJsonObject &userMetadata() const { return m_userMetadata; }
    const QJsonObject &appMetadata() const { return m_appMetadata; }
    const QJsonObject &json() const { return m_json; }

private:
    QString m_id;
    QString m_email;
    QJsonObject m_userMetadata;
    QJsonObject m_appMetadata;
    QJsonObject m_json;
};
