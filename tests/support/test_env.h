#pragma once

// What the core's tests share besides a folder and an environment variable: reading back the files
// the core wrote.

#include <filesystem>
#include <string>
#include <vector>

#include "scoped_env.h"
#include "temp_folder.h"

namespace kestrova::test {

// The path as the Linux side sees it: Windows tests run under Wine, whose Z: drive is the root folder.
std::string unix_path(const std::filesystem::path& path);

std::string read_file(const std::filesystem::path& path);
// The file's lines without their line feeds (a last line without one is kept).
std::vector<std::string> read_lines(const std::filesystem::path& path);
// The core log for LOCALAPPDATA set to `local_app_data`.
std::vector<std::string> core_log_lines(const std::filesystem::path& local_app_data);

} // namespace kestrova::test
