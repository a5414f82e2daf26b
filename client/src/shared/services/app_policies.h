#pragma once

#include <QString>

// Opens the program's outside addresses (policies, downloads) in the system browser.
class AppPolicies
{
public:
    // A failure is only logged ("AppPolicies: falha ao abrir {address}"); the user sees nothing.
    static void open(const QString &address);
};
