#include "pipeline/pipeline_state.h"

#include <mutex>

namespace kestrova::pipeline {
namespace {

std::mutex last_players_mutex;
std::optional<std::wstring> last_players;

} // namespace

std::atomic<int>& auto_capture_armed() noexcept {
    static std::atomic<int> armed{0};
    return armed;
}

std::optional<std::wstring> last_players_file() {
    const std::lock_guard lock(last_players_mutex);
    return last_players;
}

void set_last_players_file(const std::wstring& path) {
    const std::lock_guard lock(last_players_mutex);
    last_players = path;
}

// Interim: players files are not written yet, so there is none to find.
std::optional<std::wstring> find_newest_players_file(const std::wstring& /*folder*/) {
    return std::nullopt;
}

} // namespace kestrova::pipeline
