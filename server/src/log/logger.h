#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace vendimo::log {

enum class Level { Debug, Info, Warning, Error };

using Field = std::pair<std::string_view, std::string>;

// Events below this level are dropped; the default is Info.
void setMinimumLevel(Level level);
bool enabled(Level level);

// Writes one event as a JSON line on standard error. Callers pass typed facts (method, path,
// status, duration); tokens, passwords, codes and secrets are never handed to it.
void event(Level level, std::string_view name, std::initializer_list<Field> fields = {});

inline void info(std::string_view name, std::initializer_list<Field> fields = {})
{
    event(Level::Info, name, fields);
}
inline void warning(std::string_view name, std::initializer_list<Field> fields = {})
{
    event(Level::Warning, name, fields);
}
inline void error(std::string_view name, std::initializer_list<Field> fields = {})
{
    event(Level::Error, name, fields);
}

} // namespace vendimo::log
