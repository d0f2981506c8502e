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

// One more copy and export into a players file of its own; nothing when either fails.
std::optional<std::wstring> export_again(const PublishedCapture& capture) {
    const auto copy = copy_live_recording(capture.recording_folder, capture.work_folder);
    if (!copy) {
        return std::nullopt;
    }
    const std::wstring players = players_file_path(capture.work_folder);
    const bool exported = export_recording(copy->wstring(), players, capture.client_kind).succeeded();
    ::DeleteFileW(copy->c_str());
    if (!exported) {
        ::DeleteFileW(players.c_str());
        return std::nullopt;
    }
    return players;
}

} // namespace

int complete_roster(pipeline::RunState& state, const PublishedCapture& capture, overlay::StopSignal* stop) {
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
        const std::optional<std::wstring> candidate = export_again(capture);
        if (!candidate) {
            continue;
        }
        const RosterCompleteness found = completeness_of(*candidate);
        if (!is_more_complete(found, shown)) {
            ::DeleteFileW(candidate->c_str());
            continue;
        }
        mark_author(*candidate, capture.recording_folder, false);
        if (!replace_published_players_file(state, capture.players_file, *candidate)) {
            // a later capture has published its own players file (the next round stops), or the
            // file was held for a moment: the next export tries again
            ::DeleteFileW(candidate->c_str());
            continue;
        }
        shown = found;
    }
    log_to_file(
        tr(is_whole_roster(shown) ? key::roster_complete_after_tries : key::roster_incomplete_after_tries) +
        L" " + std::to_wstring(exports));
    return exports;
}

} // namespace kestrova
