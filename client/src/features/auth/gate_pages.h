#pragma once

#include "features/shell/shell_access.h"

#include <QString>

#include <functional>

class QWidget;

// The pages the access gates show but leave to the program to make: the full-window waiting
// page with its one line of text, and the signed-in shell. The window hands them over at
// start-up, so the gates know neither the brand pictures nor what the shell is tied to.
struct GatePages
{
    std::function<QWidget *(const QString &message)> waiting;
    std::function<QWidget *(const ShellAccess &access)> shell;
};
