#pragma once

#include <filesystem>
#include <optional>

namespace kestrova::core {

// LOCALAPPDATA/Kestrova, which the host shares: the core's log and its caches live there. Nothing when
// LOCALAPPDATA is unset or empty; the folder itself is not made here.
std::optional<std::filesystem::path> core_data_folder();

} // namespace kestrova::core
