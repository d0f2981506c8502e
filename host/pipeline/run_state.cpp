#include "pipeline/run_state.h"

#include <filesystem>
#include <system_error>

#include "capture/recording_folder.h"
#include "capture/work_files.h"
#include "log/utf8.h"

namespace kestrova::pipeline {

std::optional<std::wstring> RunState::last_players_file() const {
    const std::lock_guard lock(last_players_mutex_);
    return last_players_file_;
}

void RunState::set_last_players_file(const std::wstring& path) {
    const std::lock_guard lock(last_players_mutex_);
    last_players_file_ = path;
}

std::optional<std::wstring> find_newest_players_file(const std::wstring& folder) {
    namespace fs = std::filesystem;
    std::optional<std::wstring> newest;
    std::uint64_t newest_time = 0;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return std::nullopt;
    }
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code status_error;
        if (!it->is_regular_file(status_error) ||
            !is_players_file_name(to_utf8(it->path().filename().wstring()))) {
            continue;
        }
        // on equal times the first file met stays
        if (const std::uint64_t time = last_write_time_ms(it->path()); time > newest_time) {
            newest_time = time;
            newest = it->path().wstring();
        }
    }
    return newest;
}

} // namespace kestrova::pipeline
