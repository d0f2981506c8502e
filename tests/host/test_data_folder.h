#pragma once

// The data folder is resolved once per process, so every test of this process that goes through
// it shares one LOCALAPPDATA, set before main and removed at exit.

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "log/data_folder.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace kestrova::test {

inline std::atomic<int> migration_runs{0};

// Points LOCALAPPDATA at a private folder and installs a counting migration, once, without
// resolving the data folder yet. Returns the LOCALAPPDATA folder.
inline const std::filesystem::path& prepare_process_local_app_data() {
    static const TempFolder local_app_data("local-app-data");
    static const ScopedEnv variable("LOCALAPPDATA", local_app_data.path().wstring());
    static const bool prepared = [] {
        set_data_folder_migration([](const std::wstring&) { ++migration_runs; });
        return true;
    }();
    (void)prepared;
    return local_app_data.path();
}

// Prepared while the test program starts, so that no test can resolve the data folder of the
// real user first.
inline const bool local_app_data_prepared = (prepare_process_local_app_data(), true);

// The data folder under the private LOCALAPPDATA.
inline std::filesystem::path process_data_folder() {
    prepare_process_local_app_data();
    return std::filesystem::path(get_data_folder());
}

} // namespace kestrova::test
