#pragma once

// The steps the F1 capture and the battle monitor share: which folder holds the battle, the
// players file name, the export through the core, and the tidy-up after a success.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "capture/client_kind.h"
#include "overlay/overlay_thread.h"
#include "pipeline/monitor_state.h"
#include "pipeline/run_state.h"

namespace kestrova {

struct WatchedFolder {
    std::filesystem::path folder;
    bool looked_up =
        false;          // the monitored folder is a replays folder: its active recording folder was sought
    bool found = false; // ...and found
};

// A monitored replays folder resolves to its active recording folder when it has one; a recording
// folder, or anything that is not a directory, is watched itself.
WatchedFolder resolve_watched_folder(const std::filesystem::path& monitored_folder);

// The live file where `resolve_watched_folder` pointed, with whether it holds its header yet.
LiveLook look_at(const WatchedFolder& watched);

// work folder \ "players_<stamp>.json".
std::wstring players_file_path(const std::wstring& work_folder);

// What an export came to, as the core tells it (CORE_EXPORT_* of core.h).
struct ExportOutcome {
    std::int32_t kind = 1;
    std::wstring refused_ids;   // the refused ids' last four characters, "1a2b, 3c4d"
    std::int64_t battle_id = 0; // the battle's row in the history; 0 when it was not recorded
    bool succeeded() const { return kind == 0; }
};

// Exports the copy through the core for the client's publisher, and into the data folder's battle
// history unless Settings turned it off (one console line when the history had to be set aside or
// did not take the battle). When the recording names nobody of its roster as its author, the core
// marks the one the recording folder's name names (as mark_author would), so that the history has
// the battle's author. Empty paths fail without calling the core.
ExportOutcome export_recording(const std::wstring& copy, const std::wstring& players_file,
                               ClientKind client_kind, const std::filesystem::path& recording_folder);

// For a failure the player can mend: the one console line that says how, and the overlay's status.
// Both empty otherwise (an outage keeps the usual texts).
struct FailureAdvice {
    std::wstring console_line;
    std::wstring overlay_status;
};
FailureAdvice failure_advice(const ExportOutcome& outcome);

// The win chance's k for the Run, fitted once from the data folder's battle history (1 until it
// holds enough battles); the console line says which k and from how many battles while the win
// chance is shown, else only log.txt does.
double announce_win_chance_k(ClientKind client_kind);

// The allies' win chance in percent for a players file, with the Run's k: the team the overlay shows
// as the allies (the author's) against the other. Nothing when the file holds no rows or the core
// cannot read it.
std::optional<double> allies_win_chance(const std::wstring& players_file, double k);

// The overlay's launch on a published players file: the stored settings, the session's line so far
// and the file's win chance.
overlay::OverlayLaunch published_launch(pipeline::RunState& state, const std::wstring& players_file,
                                        const std::wstring& recording_folder);

// Hands a recorded battle to the Run's session, which follows it once it ends; nothing without a
// history row or an author in the players file.
void follow_in_session(pipeline::RunState& state, const ExportOutcome& exported,
                       const std::wstring& players_file, ClientKind client_kind);

// The players file text is an array with at least one object holding "battles", "win_rate" or
// "avg_damage" as a number.
bool has_statistics(std::string_view players_json);

// How much of the battle's roster a players file holds. A copy taken early in a battle may have
// the accounts without their nicknames, or no records at all.
struct RosterCompleteness {
    std::size_t named = 0;   // records with a nickname
    std::size_t unnamed = 0; // records without one
    std::size_t teams = 0;   // distinct team numbers
    bool statistics = false; // has_statistics
};
RosterCompleteness roster_completeness(std::string_view players_json);
// Every record has a nickname and there are two teams.
bool is_whole_roster(const RosterCompleteness& roster);
// More named records (or as many, in more teams), and no statistics lost.
bool is_more_complete(const RosterCompleteness& later, const RosterCompleteness& earlier);

// The core's second pass over the players file the overlay already shows: the statistics in each
// player's tank. The completed file replaces the players file under the publish lock, and only while
// it is still the last published one, unchanged since the pass read it: a file deleted meanwhile (the
// battle ended, a later capture tidied it away) stays gone, and a more complete roster that a retry
// put in its place stays (the retry asks for a pass of its own). The overlay's watcher picks up the
// completed file; a failure (logged by the core) leaves the career file shown. Nothing is asked when
// the tank statistics are not shown. It takes a few requests per player: the captures run it through
// RunState::tank_pass.
// With a battle id, the history's rows of that battle gain the tank figures too.
void add_tank_statistics(pipeline::RunState& state, const std::wstring& players_file, ClientKind client_kind,
                         std::int64_t battle_id = 0);

// One F1 or automatic capture while it runs (counted in the Run's captures_running). It remembers
// how many captures had been published when it started.
class RunningCapture {
public:
    explicit RunningCapture(pipeline::RunState& state) noexcept;
    RunningCapture(const RunningCapture&) = delete;
    RunningCapture& operator=(const RunningCapture&) = delete;
    ~RunningCapture();
    [[nodiscard]] std::uint64_t published_before() const noexcept { return published_before_; }

private:
    pipeline::RunState& state_;
    std::uint64_t published_before_;
};

// After a successful export, under the publish lock: the copy goes, then every older players file
// and, unless another capture runs, the temporary and recording copies; the players file becomes
// the last players file and the overlay restarts on it. False, with nothing done but deleting the
// copy, when a later capture has already removed this players file: its own stands.
bool publish_capture(pipeline::RunState& state, const std::wstring& work_folder,
                     const std::wstring& players_file, const std::filesystem::path& copy,
                     const std::filesystem::path& recording_folder);

// Under the publish lock, replaces the published `players_file` by `replacement` (renamed over it,
// so the overlay's watcher shows the new rows). False, leaving both alone, when players_file is no
// longer the last published one, or when `unchanged_from` is given and the file no longer holds it.
bool replace_published_players_file(pipeline::RunState& state, const std::wstring& players_file,
                                    const std::wstring& replacement,
                                    const std::string* unchanged_from = nullptr);

// Replaces the overlay by one that shows only `status` ("Failed to fetch players" when empty) for the
// folder, unless a capture was published after `capture` started: its players stay on screen.
void show_fetch_failed_overlay(pipeline::RunState& state, const std::filesystem::path& recording_folder,
                               const RunningCapture& capture, const std::wstring& status = {});

} // namespace kestrova
