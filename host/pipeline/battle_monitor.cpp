#include "pipeline/battle_monitor.h"

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <thread>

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

// What a published capture leaves for its roster retry, or nothing.
std::optional<PublishedCapture> capture_automatically(const PipelineContext& context,
                                                      pipeline::RunState& state,
                                                      const std::filesystem::path& watched,
                                                      overlay::StopSignal& stop) {
    const RunningCapture running(state);
    log_message(tr(key::auto_new_battle));
    const auto copy = copy_with_retries(watched, context.work_folder, stop);
    if (!copy) {
        log_message(tr(key::auto_copy_failed));
        return std::nullopt;
    }
    const std::wstring players = players_file_path(context.work_folder);
    const ExportOutcome exported = export_recording(copy->wstring(), players, context.client_kind);
    if (!exported.succeeded()) {
        log_message(tr(key::auto_export_error));
        if (const FailureAdvice advice = failure_advice(exported); !advice.console_line.empty()) {
            log_message(advice.console_line);
        }
        return std::nullopt;
    }
    mark_author(players, watched, false);
    const bool published = publish_capture(state, context.work_folder, players, *copy, watched);
    log_message(tr(key::auto_players_received));
    if (!published) {
        return std::nullopt;
    }
    follow_in_session(state, exported, players, context.client_kind);
    return PublishedCapture{context.work_folder, context.client_kind, watched, players, exported.battle_id};
}

// Roster retries run beside the polling, so that the end of a battle is counted, and the next one
// caught, while a retry still waits for the rest of a roster. A retry stops by itself once its
// battle ends or a later capture publishes; one blocked in a slow export is not waited for until
// the monitor ends.
class RosterRetries {
public:
    RosterRetries() = default;
    RosterRetries(const RosterRetries&) = delete;
    RosterRetries& operator=(const RosterRetries&) = delete;
    ~RosterRetries() {
        for (Retry& retry : retries_) {
            retry.thread.join();
        }
    }

    void start(pipeline::RunState& state, PublishedCapture capture, overlay::StopSignal& stop) {
        retries_.remove_if([](Retry& retry) {
            if (!retry.done->load()) {
                return false;
            }
            retry.thread.join();
            return true;
        });
        auto done = std::make_shared<std::atomic<bool>>(false);
        retries_.push_back({std::thread([&state, &stop, capture = std::move(capture), done] {
                                // counted as a running capture, so another's tidy-up leaves its copies
                                const RunningCapture running(state);
                                complete_roster(state, capture, &stop);
                                // the whole roster's file: its players' tanks are known now
                                state.tank_pass.request(capture.players_file, capture.client_kind,
                                                        capture.battle_id);
                                done->store(true);
                            }),
                            done});
    }

private:
    struct Retry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Retry> retries_;
};

// The monitored folder as the disk spells it, looked up again only when the folder changes or was
// not there: under Wine a path in another case costs a search of every folder on the way at each
// of the cycle's look-ups.
class DiskSpelling {
public:
    const std::filesystem::path& of(const std::wstring& folder) {
        if (folder != given_ || !found_) {
            given_ = folder;
            const auto spelled = as_spelled_on_disk(folder);
            found_ = spelled.has_value();
            spelled_ = spelled.value_or(folder);
        }
        return spelled_;
    }

private:
    std::wstring given_;
    std::filesystem::path spelled_;
    bool found_ = false;
};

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
    DiskSpelling monitored;
    RosterRetries retries;
    do {
        // anew each cycle, so the recording folder of a new battle is picked up
        const WatchedFolder watched = resolve_watched_folder(monitored.of(context.monitored_folder));
        const bool was_latched = latch.latched();
        const bool newly_latched = latch.observe(has_live_recording(watched));
        if (was_latched && !latch.latched()) {
            state.session.battle_ended(); // the live file is gone: the battle's result can be asked for
        }
        if (claim_automatic_capture(newly_latched, state.auto_capture_armed.load(),
                                    state.monitor_capture_busy)) {
            const BusyRelease release(state.monitor_capture_busy);
            if (auto published = capture_automatically(context, state, watched.folder, stop)) {
                retries.start(state, std::move(*published), stop);
            }
        }
    } while (!stop.wait_for(poll_period));
}

} // namespace kestrova
