#pragma once

#include <string>
#include <string_view>

namespace kestrova {

// "LOCALAPPDATA" joined with "Kestrova", created with its parents (failure ignored); the
// executable's folder when the variable is missing. Not remembered, no migration.
std::wstring compute_data_folder();

// The data folder of this process: computed and remembered by the first call, which also runs the
// installed migration (see below) once, under the data-folder lock. Thread-safe.
std::wstring get_data_folder();

// The folder of the running executable (GetModuleFileNameW, without the last component; trailing
// separators dropped, a root kept).
std::wstring get_exe_folder();

// The folder part of a module path: the last component removed, trailing separators dropped, a
// drive root such as C:\ kept. Empty when the path has no separator.
std::wstring folder_of_module_path(std::wstring_view module_path);

// The one-time move of older files into the data folder lives with the replays folder discovery,
// which this library cannot depend on; start-up installs it here before anything resolves the data
// folder. It runs under the data-folder lock and must neither log nor use the settings store.
using DataFolderMigration = void (*)(const std::wstring& data_folder);
void set_data_folder_migration(DataFolderMigration migration) noexcept;

} // namespace kestrova
