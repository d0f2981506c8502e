/*
 * Wires the shared parts of a Run together through callbacks, and keeps the path of the last
 * players file behind a mutex. Session figures flow to the overlay and the session page, while the
 * tank pass calls back to add its statistics, to check that its file is still the last one and to
 * wait for the overlay's rows. The callbacks hold a plain pointer to this object, so it must stay
 * in place while they can run.
 */
#include "pipeline/run_state.h"

#include <filesystem>
#include <system_error>

#include "capture/recording_folder.h"
#include "capture/work_files.h"
#include "log/data_folder.h"
#include "log/utf8.h"
#include "pipeline/capture_steps.h"
#include "win32/file_system.h"

namespace kestrova::pipeline {

RunState::RunState()
    : session_page((std::filesystem::path(get_data_folder()) / L"session.html").wstring()),
      // a new result reaches the overlay shown now (a later one is launched with it) and session.html
      session([this](const core_session& figures) {
          overlay.post_session_line(session_text(figures));
          session_page.show(figures);
      }),
      tank_pass(
          [this](const std::wstring& players_file, ClientKind client_kind, std::int64_t battle_id) {
              add_tank_statistics(*this, players_file, client_kind, battle_id);
          },
          [this](const std::wstring& players_file) { return last_players_file() == players_file; },
          [this] { overlay.wait_for_rows(std::chrono::seconds(1)); }) {}

// Returns a copy made under the lock, so a later set from another thread can't change what the
// caller holds.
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
    // Starting from zero with a strict comparison means a file whose time reads as 0 is not
    // chosen; if no file qualifies, the result is empty.
    std::uint64_t newest_time = 0;
    for (const fs::path& path : win32::folder_entries(folder, win32::EntryKind::regular_file)) {
        if (!is_players_file_name(to_utf8(path.filename().wstring()))) {
            continue;
        }
        // on equal times the first file met stays
        if (const std::uint64_t time = last_write_time_ms(path); time > newest_time) {
            newest_time = time;
            newest = path.wstring();
        }
    }
    return newest;
}

} // namespace kestrova::pipeline
