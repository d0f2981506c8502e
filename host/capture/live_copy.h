#pragma once

// A private, validated copy of the game's live recording in the work folder: the core never
// reads the file the game is still writing.

#include <windows.h>

#include <filesystem>
#include <optional>

#include "win32/handles.h"

namespace kestrova {

// Copies the live file of a recording folder (or the "data.wotreplay" entry of a replay archive,
// when `source` is a file) to work folder \ "data_<stamp>.wotreplay". Waits up to 15 s for the
// first 8 bytes and up to 10 s for the first data, then copies up to the file's current end and
// checks the magic number before giving the copy its final name. Nothing when no valid copy
// results; every failure is logged with its place.
std::optional<std::filesystem::path> copy_live_recording(const std::filesystem::path& source,
                                                         const std::filesystem::path& work_folder);

// Opens a file for sequential reading while the game holds it open for writing: read, write and
// delete access stay shared. Invalid when the file cannot be opened.
win32::UniqueFile open_for_reading(const std::filesystem::path& path);

// Renames `from` to `to` (replacing it), or copies and deletes when the rename fails. False when
// neither works.
bool move_or_copy_file(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace kestrova
