#include "pipeline/battle_monitor.h"

#include <memory>

#include "capture/live_copy.h"
#include "capture/recording_folder.h"
#include "l10n/localization.h"
#include "log/host_log.h"
#include "pipeline/capture_steps.h"
#include "pipeline/mark_author.h"
#include "pipeline/monitor_state.h"
#include "pipeline/pipeline_state.h"
#include "startup/pipeline_context.h"

namespace kestrova {
namespace {

constexpr DWORD poll_ms = 300;
constexpr int copy_attempts = 20;
constexpr DWORD copy_retry_ms = 700;

// The game may still be creating the file when the battle is seen: try for about 14 s.
std::optional<std::filesystem::path> copy_with_retries(const std::filesystem::path& folder,
                                                       const std::wstring& work_folder) {
    for (int attempt = 0; attempt < copy_attempts; ++attempt) {
        if (auto copy = copy_live_recording(folder, work_folder)) {
            return copy;
        }
        ::Sleep(copy_retry_ms);
    }
    return std::nullopt;
}

void capture_automatically(const PipelineContext& context, const std::filesystem::path& watched) {
    log_message(tr(key::auto_new_battle));
    const auto copy = copy_with_retries(watched, context.work_folder);
    if (!copy) {
        log_message(tr(key::auto_copy_failed));
        return;
    }
    const std::wstring players = players_file_path(context.work_folder);
    if (!export_recording(copy->wstring(), players, context.client_kind)) {
        log_message(tr(key::auto_export_error));
        return;
    }
    mark_author(players, watched, false);
    tidy_work_folder(context.work_folder, players, *copy);
    pipeline::set_last_players_file(players);
    restart_overlay(players, watched);
    log_message(tr(key::auto_players_received));
    add_tank_statistics(players, context.client_kind);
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

DWORD WINAPI battle_monitor(void* parameter) {
    const std::unique_ptr<PipelineContext> context(static_cast<PipelineContext*>(parameter));
    BattleLatch latch;
    for (;;) {
        // anew each cycle, so the recording folder of a new battle is picked up
        const WatchedFolder watched = resolve_watched_folder(context->monitored_folder);
        const bool newly_latched = latch.observe(has_live_recording(watched.folder));
        if (claim_automatic_capture(newly_latched, pipeline::auto_capture_armed().load() == 1,
                                    pipeline::monitor_capture_busy())) {
            const BusyRelease release(pipeline::monitor_capture_busy());
            capture_automatically(*context, watched.folder);
        }
        ::Sleep(poll_ms);
    }
}

} // namespace kestrova
