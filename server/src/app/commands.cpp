#include "app/commands.h"

namespace vendimo::app {

std::optional<int> runCommand(const config::Settings &, const std::vector<std::string> &)
{
    return std::nullopt;
}

std::string commandsUsage()
{
    return {};
}

} // namespace vendimo::app
