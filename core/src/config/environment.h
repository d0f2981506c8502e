#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::core {

// The variable's value as UTF-8; nothing when it is unset or not valid Unicode.
std::optional<std::string> environment_utf8(std::string_view name);

#ifdef _WIN32
// The variable's value as UTF-16; nothing when it is unset or holds an unpaired surrogate.
std::optional<std::wstring> environment_utf16(std::string_view name);
#endif

} // namespace kestrova::core
