#include "pipeline/roster_retry.h"

#include <windows.h>

#include <chrono>
#include <optional>
#include <thread>

#include "capture/live_copy.h"
#include "capture/recording_folder.h"
#include "l10n/localization.h"
#include "log/host_log.h"
#include "pipeline/capture_steps.h"
#include "pipeline/mark_author.h"
#include "settings/settings.h"

namespace kestrova {
namespace {

constexpr std::chrono::milliseconds retry_period{700};
constexpr ULONGLONG retry_limit_ms = 15'000;

// Waits one period; true when a stop was requested meanwhile (F1's capture has no stop to ask).
bool wait_or_stop(overlay::StopSignal* stop) {
    if (stop != nullptr) {
        return stop->wait_for(retry_period);
    }
    std::this_thread::sleep_for(retry_period);
    return false;
}

RosterCompleteness completeness_of(const std::wstring& players_file) {
    const std::optional<std::string> text = read_whole_file(players_file);
    return text ? roster_completeness(*text) : RosterCompleteness{};
}

struct Reexport {
    std::wstring players_file;
    ExportOutcome outcome;
};

// One more copy and export into a players file of its own; nothing when either fails.
std::optional<Reexport> export_again(const PublishedCapture& capture) {
    const auto copy = copy_live_recording(capture.recording_folder, capture.work_folder);
    if (!copy) {
        return std::nullopt;
    }
    const std::wstring players = players_file_path(capture.work_folder);
    ExportOutcome exported =
        export_recording(copy->wstring(), players, capture.client_kind, capture.recording_folder);
    ::DeleteFileW(copy->c_str());
    if (!exported.succeeded()) {
        ::DeleteFileW(players.c_str());
        return std::nullopt;
    }
    return Reexport{players, std::move(exported)};
}

} // namespace

int complete_roster(pipeline::RunState& state, PublishedCapture& capture, overlay::StopSignal* stop) {
    RosterCompleteness shown = completeness_of(capture.players_file);
    if (is_whole_roster(shown)) {
        return 1;
    }
    int exports = 1;
    const ULONGLONG started = ::GetTickCount64();
    while (!is_whole_roster(shown)) {
        if (wait_or_stop(stop)) {
            break;
        }
        if (::GetTickCount64() - started > retry_limit_ms || !has_live_recording(capture.recording_folder) ||
            state.last_players_file() != capture.players_file) {
            break;
        }
        ++exports;
        const std::optional<Reexport> candidate = export_again(capture);
        if (!candidate) {
            continue;
        }
        const std::wstring& file = candidate->players_file;
        const RosterCompleteness found = completeness_of(file);
        if (!is_more_complete(found, shown)) {
            ::DeleteFileW(file.c_str());
            continue;
        }
        mark_author(file, capture.recording_folder, false);
        if (!replace_published_players_file(state, capture.players_file, file)) {
            // a later capture has published its own players file (the next round stops), or the
            // file was held for a moment: the next export tries again
            ::DeleteFileW(file.c_str());
            continue;
        }
        shown = found;
        // a capture taken as the live file appeared may have held no author yet: the fuller
        // roster's battle is the one the session follows and the tank pass records
        if (candidate->outcome.battle_id != 0) {
            capture.battle_id = candidate->outcome.battle_id;
            follow_in_session(state, candidate->outcome, capture.players_file, capture.client_kind);
        }
    }
    log_to_file(
        tr(is_whole_roster(shown) ? key::roster_complete_after_tries : key::roster_incomplete_after_tries) +
        L" " + std::to_wstring(exports));
    return exports;
}

} // namespace kestrova
