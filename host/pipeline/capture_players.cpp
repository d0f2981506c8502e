/*
 * Runs one capture from start to end on the calling thread: it finds the folder, copies the live
 * recording, exports the copy to a new players file, checks that file for numbers and publishes
 * it. Each step feeds the next, and a failed one returns early with a log line, an overlay status
 * or both. Only a capture that gets numbers arms the automatic one; the session, the roster
 * retries and the tank pass follow only if its file was really published.
 */
#include "pipeline/capture_players.h"

#include "capture/live_copy.h"
#include "l10n/localization.h"
#include "log/host_log.h"
#include "pipeline/capture_steps.h"
#include "pipeline/mark_author.h"
#include "pipeline/roster_retry.h"
#include "settings/settings.h"

namespace kestrova {

void capture_players(const PipelineContext& context, pipeline::RunState& state) {
    // Made before any work, so that it remembers the publish count from the start, and its
    // destructor counts the capture down again on every return below.
    const RunningCapture running(state);
    log_to_file(tr(key::hotkey_capture_pressed));
    log_message(tr(key::start_players_fetch));

    const WatchedFolder watched = resolve_watched_folder(context.monitored_folder);
    // Without a look-up the given folder is used as it is; only a look-up that found nothing ends
    // the capture here.
    if (watched.looked_up && !watched.found) {
        log_message(tr(key::active_folder_not_found));
        return;
    }
    if (watched.found) {
        log_message(tr(key::using_recording_folder) + L" " + watched.folder.filename().wstring());
    }
    log_to_file(tr(key::trying_extract_from) + L" " + watched.folder.wstring());

    const auto copy = copy_live_recording(watched.folder, context.work_folder);
    if (!copy) {
        for (const TextKey line : {key::cannot_copy_data, key::check_items, key::are_you_in_battle,
                                   key::file_locked, key::have_permissions}) {
            log_message(tr(line));
        }
        return;
    }

    const std::wstring players = players_file_path(context.work_folder);
    const ExportOutcome exported =
        export_recording(copy->wstring(), players, context.client_kind, watched.folder);
    if (!exported.succeeded()) {
        log_message(tr(key::export_error));
        const FailureAdvice advice = failure_advice(exported);
        if (!advice.console_line.empty()) {
            log_message(advice.console_line);
        }
        // Passing `running` lets the overlay call see whether another capture was published
        // meanwhile; if so, that one's tables stay.
        show_fetch_failed_overlay(state, watched.folder, running, advice.overlay_status);
        return;
    }
    const std::optional<std::string> written = read_whole_file(players);
    if (!written || !has_statistics(*written)) {
        // the service answered without numbers: nothing worth showing, and no reason to arm
        ::DeleteFileW(players.c_str());
        show_fetch_failed_overlay(state, watched.folder, running);
        return;
    }

    log_to_file(tr(key::file_written) + L" " + players);
    // The author has to be in the file before it is published: follow_in_session looks for the
    // is_author record there, and the win chance depends on the author's team.
    mark_author(players, watched.folder, true);
    const bool published = publish_capture(state, context.work_folder, players, *copy, watched.folder);
    // Set even when publish_capture returns false, because the export itself brought usable
    // numbers.
    state.auto_capture_armed.store(true);
    if (published) {
        follow_in_session(state, exported, players, context.client_kind);
        PublishedCapture capture{context.work_folder, context.client_kind, watched.folder, players,
                                 exported.battle_id};
        complete_roster(state, capture, nullptr);
        // Requested after complete_roster, since a pass drops its result when the file's text
        // changes while it runs.
        state.tank_pass.request(players, context.client_kind, capture.battle_id);
    }
}

} // namespace kestrova
