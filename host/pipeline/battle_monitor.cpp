#include "pipeline/battle_monitor.h"

#include <algorithm>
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
#include "win32/folder_changes.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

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
    const ExportOutcome exported = export_recording(copy->wstring(), players, context.client_kind, watched);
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
        retries_.push_back({std::thread([&state, &stop, capture = std::move(capture), done]() mutable {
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

// The system's reports of changes in the monitored folder, which wake the monitor: names, where
// `battle_watch_target` says, so that the recording folders need no handle of ours. While a live
// file waits for its header, its recording folder's writes are watched too, for that short while
// only: a battle's own writing would otherwise wake the monitor, and Wine reports nothing from the
// subfolders that were there before a watch with subfolders began.
class MonitorWatch {
public:
    // Follows the folders and what is awaited; true when a watch was opened anew, after which the
    // caller looks again at once: what changed before it was opened is not reported.
    bool follow(const fs::path& monitored, const WatchedFolder& watched, bool header_awaited) {
        const BattleWatchTarget outer = battle_watch_target(monitored);
        constexpr DWORD names = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;
        const bool outer_opened = follow_one(outer_, outer.folder, names, outer.subtree);
        bool header_opened = false;
        if (header_awaited && is_existing_directory(watched.folder)) {
            header_opened = follow_one(header_, watched.folder,
                                       FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE, false);
        } else {
            header_.reset();
        }
        return outer_opened || header_opened;
    }
    // Whether the changes that matter are reported: without them the monitor polls.
    [[nodiscard]] bool active() const noexcept { return outer_ && !outer_->ended(); }

    // Waits for a change, the stop or the timeout; true for the stop. What was reported is taken
    // here: any change means a look at the folders, which decides what it was.
    bool wait(overlay::StopSignal& stop, std::chrono::milliseconds timeout) {
        win32::FolderChanges* const watches[] = {outer_.get(), header_.get()};
        if (win32::wait_for_changes(stop.event(), watches, timeout)) {
            return true;
        }
        for (win32::FolderChanges* watch : watches) {
            if (watch != nullptr) {
                static_cast<void>(watch->take());
            }
        }
        return false;
    }

private:
    static bool follow_one(std::unique_ptr<win32::FolderChanges>& watch, const fs::path& folder, DWORD filter,
                           bool subtree) {
        if (watch && !watch->ended() && watch->folder() == folder) {
            return false;
        }
        watch.reset();
        watch = win32::FolderChanges::open(folder, filter, subtree);
        return watch != nullptr;
    }

    std::unique_ptr<win32::FolderChanges> outer_;
    std::unique_ptr<win32::FolderChanges> header_;
};

// A new recording folder without its live file yet: the game makes the file a moment later. Wine
// begins to watch a new subfolder only once it has seen it made, so a file made straight after its
// folder can go unreported; and a watch of the folder itself would keep its name alive should the
// game remove it. So the monitor looks every 50 ms while such a folder is young.
class FileAwaited {
public:
    static constexpr std::chrono::milliseconds look_every{50};
    static constexpr std::chrono::milliseconds at_most{2000};

    void observe(const WatchedFolder& watched, const LiveLook& look, const BattleLatch& latch) {
        // the folder of the battle that has just ended is not a new one
        if (!watched.found || look.present || latch.latched_on(watched.folder)) {
            since_.reset();
        } else if (!since_ || folder_ != watched.folder) {
            since_ = BattleLatch::Clock::now();
            folder_ = watched.folder;
        }
    }
    [[nodiscard]] bool soon() const { return since_ && BattleLatch::Clock::now() - *since_ < at_most; }

private:
    std::optional<BattleLatch::Clock::time_point> since_;
    fs::path folder_;
};

// The wait before the next look: the poll without notifications, the safety net with them, and no
// later than a latch's release is due.
std::chrono::milliseconds next_look_in(const BattleLatch& latch, const FileAwaited& file, bool notified,
                                       const MonitorTimes& times) {
    std::chrono::milliseconds wait = notified ? times.safety_net : times.poll;
    if (file.soon()) {
        wait = std::min(wait, FileAwaited::look_every);
    }
    if (const auto due = latch.release_due()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - BattleLatch::Clock::now());
        wait = std::clamp(left, std::chrono::milliseconds{0}, wait);
    }
    return wait;
}

} // namespace

void run_battle_monitor(const PipelineContext& context, pipeline::RunState& state, overlay::StopSignal& stop,
                        MonitorTimes times) {
    BattleLatch latch;
    DiskSpelling monitored;
    RosterRetries retries;
    MonitorWatch watch;
    FileAwaited file;
    while (!stop.requested()) {
        const fs::path& folder = monitored.of(context.monitored_folder);
        // anew each look, so the recording folder of a new battle is picked up
        const WatchedFolder watched = resolve_watched_folder(folder);
        const LiveLook look = look_at(watched);
        const bool was_latched = latch.latched();
        const bool newly_latched = latch.observe(BattleLatch::Clock::now(), look);
        file.observe(watched, look, latch);
        // the live file is gone, or a newer battle took its place: the result can be asked for
        if (was_latched && (!latch.latched() || newly_latched)) {
            state.session.battle_ended();
        }
        if (claim_automatic_capture(newly_latched, state.auto_capture_armed.load(),
                                    state.monitor_capture_busy)) {
            const BusyRelease release(state.monitor_capture_busy);
            if (auto published = capture_automatically(context, state, watched.folder, stop)) {
                retries.start(state, std::move(*published), stop);
            }
        }
        if (watch.follow(folder, watched, look.present && !look.has_header)) {
            continue;
        }
        if (watch.wait(stop, next_look_in(latch, file, watch.active(), times))) {
            break;
        }
    }
}

} // namespace kestrova
