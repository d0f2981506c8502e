/*
 * Joins LOCALAPPDATA and the folder name, on Windows from the UTF-16 value, since a path built
 * from narrow text would go through the ANSI code page there.
 */
#include "config/data_folder.h"

#include "config/environment.h"

namespace kestrova::core {

std::optional<std::filesystem::path> core_data_folder() {
#ifdef _WIN32
    const auto base = environment_utf16("LOCALAPPDATA");
    if (!base || base->empty()) {
        return std::nullopt;
    }
    return std::filesystem::path(*base) / L"Kestrova";
#else
    const auto base = environment_utf8("LOCALAPPDATA");
    if (!base || base->empty()) {
        return std::nullopt;
    }
    return std::filesystem::path(*base) / "Kestrova";
#endif
}

} // namespace kestrova::core
