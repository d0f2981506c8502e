/*
 * Brings config.json and log.txt into the data folder when it lacks them. The list of folders to
 * search starts with the program's own folder, followed by at most one replays folder for each
 * client kind, and each file name is looked up in that order on its own.
 */
#include "capture/legacy_files.h"

#include <fstream>
#include <string>
#include <system_error>

#include "capture/replays_candidates.h"
#include "capture/replays_folder.h"
#include "log/data_folder.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

bool path_exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error) && !error;
}

void copy_then_delete(const fs::path& from, const fs::path& to) {
    std::ifstream input(from, std::ios::binary);
    if (!input) {
        return;
    }
    std::ofstream output(to, std::ios::binary | std::ios::trunc);
    if (!output) {
        return;
    }
    char buffer[64 * 1024];
    // The last, short read sets the failure state but still delivers bytes, hence the gcount test:
    // 150,000 bytes arrive as 65,536, 65,536 and 18,928, and a fourth read gives 0.
    while (input.read(buffer, sizeof buffer) || input.gcount() > 0) {
        output.write(buffer, input.gcount());
    }
    const bool read_all = input.eof() && !input.bad();
    // Closing flushes what is still buffered and records a failure in the stream, so the test
    // below covers those bytes too.
    output.close();
    // the old file goes only once every byte is in the new one
    if (read_all && output) {
        std::error_code ignored;
        fs::remove(from, ignored);
    }
}

} // namespace

void move_legacy_files(const fs::path& data_folder, const std::vector<fs::path>& legacy_folders) {
    for (const wchar_t* name : {L"config.json", L"log.txt"}) {
        const fs::path target = data_folder / name;
        if (path_exists(target)) {
            continue;
        }
        for (const fs::path& folder : legacy_folders) {
            const fs::path old = folder / name;
            if (!path_exists(old)) {
                continue;
            }
            std::error_code error;
            fs::rename(old, target, error);
            if (error) {
                copy_then_delete(old, target);
            }
            // The first folder that has the file ends the search, even if moving it failed.
            break;
        }
    }
}

void migrate_legacy_files(const std::wstring& data_folder) {
    const ReplaysSearchPlaces places = system_search_places();
    std::vector<std::filesystem::path> legacy{get_exe_folder()};
    // whatever client the user has now, an earlier version may have lived next to any of them
    for (const ClientKind kind :
         {ClientKind::steam_or_wargaming, ClientKind::microsoft_store, ClientKind::lesta}) {
        if (auto folder = first_existing_directory(replays_candidates(kind, places)); !folder.empty()) {
            legacy.push_back(std::move(folder));
        }
    }
    move_legacy_files(data_folder, legacy);
}

} // namespace kestrova
