#pragma once

#include "features/shell/shell_access.h"
#include "features/shell/shell_destination.h"

#include <QList>

// Logical width from which the shell uses the rail and shows the desk-only destinations.
inline constexpr int wideShellWidth = 800;

// The destinations a user reaches, in their fixed order, from the permissions and the window's
// width: financial, history and reports only on wide windows.
QList<ShellDestination> shellDestinations(const ShellAccess &access, int width);

// The text of the bell's badge: empty for none, the number below ten, "9+" from ten on.
QString pendingBadgeText(int count);
