#pragma once

#include <string_view>

namespace kestrova::core {

// Appends one line (message + "\n") to LOCALAPPDATA/Kestrova/log.txt; never fails, never throws.
void core_log(std::string_view message) noexcept;

} // namespace kestrova::core
