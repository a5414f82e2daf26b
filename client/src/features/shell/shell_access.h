#pragma once

#include <QSet>
#include <QString>

class SessionProvider;

// What the shell needs of the signed-in user's session: the administrator flag and the
// permission codes (an administrator may do everything), and the picture for the avatar.
class ShellAccess
{
public:
    bool can(const QString &permission) const
    {
        return administrator || permissions.contains(permission);
    }

    bool administrator = false;
    QSet<QString> permissions;
    QString photoPath;
    // The live session, for the pages that act on the organization; none in tests of the frame.
    SessionProvider *session = nullptr;
};
