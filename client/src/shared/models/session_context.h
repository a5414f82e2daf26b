#pragma once

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

// Who the signed-in user is inside their organization, as one immutable snapshot read from the
// session procedure's answer. Missing or mistyped keys give empty values, never an error.
class SessionContext
{
public:
    static SessionContext fromJson(const QJsonObject &json);

    const QString &profileId() const { return m_profileId; }
    const QString &name() const { return m_name; }
    const QString &email() const { return m_email; }
    const std::optional<QString> &photoPath() const { return m_photoPath; }
    bool isAdmin() const { return m_isAdmin; }
    // The principal administrator; grants nothing by itself.
    bool isOwner() const { return m_isOwner; }
    const QString &organizationId() const { return m_organizationId; }
    const QString &organizationName() const { return m_organizationName; }
    const QSet<QString> &permissions() const { return m_permissions; }
    qint64 memberCount() const { return m_memberCount; }
    bool maintenanceEnabled() const { return m_maintenanceEnabled; }
    const QString &maintenanceMessage() const { return m_maintenanceMessage; }

private:
    QString m_profileId;
    QString m_name;
    QString m_email;
    std::optional<QString> m_photoPath;
    bool m_isAdmin = false;
    bool m_isOwner = false;
    QString m_organizationId;
    QString m_organizationName;
    QSet<QString> m_permissions;
    qint64 m_memberCount = 0;
    bool m_maintenanceEnabled = false;
    QString m_maintenanceMessage;
};
