/*
 * Keeps the pipeline's process-wide state behind accessor functions and finds the newest players
 * file in a folder. The flags, the counters and the publish mutex are function-local statics
 * returned by reference, so callers share the same objects. The last players path has a mutex of
 * its own and is handed over by copy.
 */
#include "pipeline/pipeline_state.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "capture/recording_folder.h"
#include "capture/work_files.h"
#include "log/utf8.h"

namespace kestrova::pipeline {
namespace {

std::mutex last_players_mutex;
std::optional<std::wstring> last_players;

} // namespace

std::atomic<int>& auto_capture_armed() noexcept {
    static std::atomic<int> armed{0};
    return armed;
}

std::atomic<int>& monitor_capture_busy() noexcept {
    static std::atomic<int> busy{0};
    return busy;
}

std::mutex& capture_publish_mutex() noexcept {
    static std::mutex mutex;
    return mutex;
}

std::atomic<int>& captures_running() noexcept {
    static std::atomic<int> running{0};
    return running;
}

std::atomic<std::uint64_t>& captures_published() noexcept {
    static std::atomic<std::uint64_t> published{0};
    return published;
}

std::optional<std::wstring> last_players_file() {
    const std::lock_guard lock(last_players_mutex);
    return last_players;
}

void set_last_players_file(const std::wstring& path) {
    const std::lock_guard lock(last_players_mutex);
    last_players = path;
}

std::optional<std::wstring> find_newest_players_file(const std::wstring& folder) {
    namespace fs = std::filesystem;
    std::optional<std::wstring> newest;
    // The comparison below is strict, so a file whose time reads as 0 is not chosen.
    std::uint64_t newest_time = 0;
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return std::nullopt;
    }
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // A separate error code: a failed status query skips this entry, while a failure in
        // `error` would end the whole listing.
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
