#pragma once

#include <filesystem>

namespace kestrova::test {

// The data folder every test of this binary shares: LOCALAPPDATA is pointed at a fresh temporary
// folder before anything resolves the data folder, and removed when the binary ends.
std::filesystem::path data_folder();

// Replaces config.json with these bytes, or removes it when bytes is null.
void write_config(const char* bytes);
std::filesystem::path log_file();

} // namespace kestrova::test
