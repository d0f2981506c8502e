#include "pipeline/battle_monitor.h"

#include <chrono>

#include "capture/live_copy.h"
#include "capture/recording_folder.h"
#include "l10n/localization.h"
#include "log/host_log.h"
#include "pipeline/capture_steps.h"
#include "pipeline/mark_author.h"
#include "pipeline/monitor_state.h"
#include "pipeline/roster_retry.h"

namespace kestrova {
namespace {

constexpr std::chrono::milliseconds poll_period{300};
constexpr int copy_attempts = 20;
constexpr std::chrono::milliseconds copy_retry_period{700};

// The game may still be creating the file when the battle is seen: try for about 14 s.
std::optional<std::filesystem::path> copy_with_retries(const std::filesystem::path& folder,
                                                       const std::wstring& work_folder,
                                                       overlay::StopSignal& stop) {
    for (int attempt = 0; attempt < copy_attempts; ++attempt) {
        if (auto copy = copy_live_recording(folder, work_folder)) {
            return copy;
        }
        if (stop.wait_for(copy_retry_period)) {
            break;
        }
    }
    return std::nullopt;
}

void capture_automatically(const PipelineContext& context, pipeline::RunState& state,
                           const std::filesystem::path& watched, overlay::StopSignal& stop) {
    const RunningCapture running(state);
    log_message(tr(key::auto_new_battle));
    const auto copy = copy_with_retries(watched, context.work_folder, stop);
    if (!copy) {
        log_message(tr(key::auto_copy_failed));
        return;
    }
    const std::wstring players = players_file_path(context.work_folder);
    if (const ExportOutcome exported = export_recording(copy->wstring(), players, context.client_kind);
        !exported.succeeded()) {
        log_message(tr(key::auto_export_error));
        if (const FailureAdvice advice = failure_advice(exported); !advice.console_line.empty()) {
            log_message(advice.console_line);
        }
        return;
    }
    mark_author(players, watched, false);
    const bool published = publish_capture(state, context.work_folder, players, *copy, watched);
    log_message(tr(key::auto_players_received));
    if (published) {
        complete_roster(state, {context.work_folder, context.client_kind, watched, players}, &stop);
        state.tank_pass.request(players, context.client_kind);
    }
}

// Gives the busy flag back however the capture ends.
class BusyRelease {
public:
    explicit BusyRelease(std::atomic<int>& busy) noexcept : busy_(busy) {}
    BusyRelease(const BusyRelease&) = delete;
    BusyRelease& operator=(const BusyRelease&) = delete;
    ~BusyRelease() { busy_.store(0); }

private:
    std::atomic<int>& busy_;
};

} // namespace

void run_battle_monitor(const PipelineContext& context, pipeline::RunState& state,
                        overlay::StopSignal& stop) {
    BattleLatch latch;
    do {
        // anew each cycle, so the recording folder of a new battle is picked up
        const WatchedFolder watched = resolve_watched_folder(context.monitored_folder);
        const bool newly_latched = latch.observe(has_live_recording(watched.folder));
        if (claim_automatic_capture(newly_latched, state.auto_capture_armed.load(),
                                    state.monitor_capture_busy)) {
            const BusyRelease release(state.monitor_capture_busy);
            capture_automatically(context, state, watched.folder, stop);
        }
    } while (!stop.wait_for(poll_period));
}

} // namespace kestrova
