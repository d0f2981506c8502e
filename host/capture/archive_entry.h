#pragma once

// The recording inside a replay archive, which the game stores uncompressed.

#include <windows.h>

#include <filesystem>

namespace kestrova {

// Extracts the stored "data.wotreplay" entry of the ZIP archive open in `archive` to
// `destination` (through destination + ".tmp"), exactly the entry's compressed size. False when
// there is no such entry, it is compressed, or it does not start with the recording magic.
bool extract_archive_entry(HANDLE archive, const std::filesystem::path& destination);

} // namespace kestrova
