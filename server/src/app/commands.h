#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/settings.h"

namespace vendimo::app {

// Operator commands beyond serve, migrate and key (user accounts, notices ...). Returns the exit
// status, or nothing when `args` names no such command.
std::optional<int> runCommand(const config::Settings &settings, const std::vector<std::string> &args);

// Usage lines of those commands.
std::string commandsUsage();

} // namespace vendimo::app
