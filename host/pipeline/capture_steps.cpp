/*
 * Carries a battle from the monitored folder to the overlay: the folder is resolved, the recording
 * copy is exported through the core, and the resulting players file is published, then perhaps
 * replaced by a fuller one. The steps meet in RunState. Its publish_mutex makes publishing,
 * replacing and showing a failure exclude each other, while the last players file and the count of
 * published captures tell a slow step that its result is out of date. Failures come back as empty
 * values or false, so callers decide what the player sees.
 */
#include "pipeline/capture_steps.h"

#include <windows.h>

#include <cwchar>
#include <iterator>
#include <mutex>
#include <set>
#include <tuple>

#include <kestrova/core.h>
#include <kestrova/text/utf16.h>

#include "capture/millisecond_stamp.h"
#include "capture/recording_folder.h"
#include "capture/work_files.h"
#include "json/minjson.h"
#include "l10n/localization.h"
#include "log/host_log.h"
#include "overlay/overlay_display.h"
#include "overlay/overlay_launch.h"
#include "overlay/table_model.h"
#include "pipeline/author_nick.h"
#include "pipeline/pipeline_context.h"
#include "settings/application_ids.h"
#include "settings/settings.h"
#include "win32/file_system.h"
#include "win32/write_grace.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// The pointer refers to the string's own buffer, so the string must outlive the core call it is
// passed to.
const char16_t* as_utf16(const std::wstring& text) {
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows strings are UTF-16");
    return reinterpret_cast<const char16_t*>(text.c_str());
}

// The player hears of a history that had to be set aside, or that did not take the battle; the log
// keeps the core's own words.
void tell_history(const core_history_result& recorded, bool kept) {
    // `kept` is false when the export was given no history, so there is nothing to tell.
    if (!kept) {
        return;
    }
    // the core's line says why, and which file a history set aside is kept as (.bad, .bad-2, ...)
    const std::wstring notice(reinterpret_cast<const wchar_t*>(recorded.notice));
    // Status 1 is told even with an empty notice; status 2 only when the core gave a reason.
    if (recorded.status == 1) {
        log_message(tr_filled(key::history_set_aside, {{L"{why}", notice}}));
    } else if (recorded.status == 2 && !notice.empty()) {
        log_message(tr_filled(key::history_not_kept, {{L"{why}", notice}}));
    }
}

// The nickname mark_author would mark the author by, for the core to mark before it records the
// battle; empty when the folder's name holds none.
std::u16string author_nickname_of(const fs::path& recording_folder) {
    const std::string name = folder_name_utf8(recording_folder);
    // The nickname is taken only from a name that has the recording folder form; otherwise the
    // empty result makes export_recording pass a null author.
    if (!is_recording_folder_name(name)) {
        return {};
    }
    const std::optional<std::string> nick = nick_from_recording_folder(name);
    return nick ? text::utf16_from_utf8_lossy(*nick) : std::u16string();
}

} // namespace

WatchedFolder resolve_watched_folder(const fs::path& monitored_folder) {
    // The two flags give three outcomes: not looked up (watch the folder itself), looked up and
    // found (watch the active recording folder), looked up and not found (callers stop, as the
    // parent holds no battle of its own).
    if (!is_existing_directory(monitored_folder) ||
        is_recording_folder_name(folder_name_utf8(monitored_folder))) {
        return {monitored_folder, false, false};
    }
    if (auto active = find_active_recording_folder(monitored_folder)) {
        return {std::move(*active), true, true};
    }
    return {monitored_folder, true, false};
}

LiveLook look_at(const WatchedFolder& watched) {
    // A replays folder without an active recording gives a default look, with no folder in it.
    if (watched.looked_up && !watched.found) {
        return {};
    }
    const LiveFileState live = live_file_state(watched.folder);
    return {live.present, live.has_header, watched.folder};
}

std::wstring players_file_path(const std::wstring& work_folder) {
    // The stamp is taken at the call, so a caller must keep the path it gets: asking again later
    // gives another name.
    return (fs::path(work_folder) / (L"players_" + millisecond_stamp() + L".json")).wstring();
}

ExportOutcome export_recording(const std::wstring& copy, const std::wstring& players_file,
                               ClientKind client_kind, const fs::path& recording_folder) {
    // A default ExportOutcome has kind 1, so the empty braces mean failure.
    if (copy.empty() || players_file.empty()) {
        return {};
    }
    // the export names vehicles from its publisher's tank list
    const std::uint8_t publisher = publisher_of(client_kind).byte;
    // An empty path stands for a history that is turned off and reaches the core as a null
    // pointer.
    const std::wstring history = load_battle_history() ? history_path() : std::wstring();
    const std::u16string author = author_nickname_of(recording_folder);
    core_export_cause cause{};
    core_history_result recorded{};
    std::int32_t result = 0;
    {
        // the export ends by writing the players file (and the battle history): a closing console
        // waits for it
        const win32::WriteInProgress writing;
        result = core_export_players_to_history_as(
            as_utf16(copy), as_utf16(players_file), publisher, history.empty() ? nullptr : as_utf16(history),
            nullptr, author.empty() ? nullptr : author.c_str(), &cause, &recorded);
    }
    if (result == 0) {
        tell_history(recorded, !history.empty());
        return {0, {}, recorded.battle_id};
    }
    const auto* ids = reinterpret_cast<const wchar_t*>(cause.refused_ids);
    // A failed call may leave the cause at CORE_EXPORT_OK; it is turned into CORE_EXPORT_FAILED so
    // that the outcome can't pass for a success.
    return {cause.kind == CORE_EXPORT_OK ? CORE_EXPORT_FAILED : cause.kind, std::wstring(ids)};
}

FailureAdvice failure_advice(const ExportOutcome& outcome) {
    switch (outcome.kind) {
    case CORE_EXPORT_ID_REFUSED: {
        std::wstring line = tr(key::app_id_refused_what_to_do);
        const std::wstring ids = refused_ids_text(outcome.refused_ids);
        // Only the first {ids} is replaced, and 5 is its length; with "1a2b, 3c4d" the sentence
        // names both ids. A translation without the placeholder is shown unchanged.
        if (const auto at = line.find(L"{ids}"); at != std::wstring::npos) {
            line.replace(at, 5, ids);
        }
        return {std::move(line), tr(key::app_id_refused_status)};
    }
    case CORE_EXPORT_NO_ID:
        return {tr(key::app_id_missing_what_to_do), tr(key::app_id_refused_status)};
    case CORE_EXPORT_SERVICE_DOWN:
        return {tr(key::service_unreachable_what_to_do), tr(key::service_unreachable_status)};
    // Both texts stay empty: the caller then prints no advice, and the overlay falls back to its
    // general failure text.
    default:
        return {};
    }
}

double announce_win_chance_k(ClientKind client_kind) {
    const std::wstring history = history_path();
    // The core's return value is ignored: these starting values stand for "not fitted", and with
    // fitted_on at 0 the default line is kept.
    double k = 1.0;
    std::int32_t fitted_on = 0;
    static_cast<void>(core_win_chance_k(as_utf16(history), publisher_of(client_kind).byte, &k, &fitted_on));
    std::wstring line = tr(key::win_chance_k_default);
    if (fitted_on > 0) {
        wchar_t shown[32];
        // Rounding touches the text only: a k of 1.234 is shown as 1.23 but returned in full.
        std::swprintf(shown, std::size(shown), L"%.2f", k);
        line = tr_filled(
            key::win_chance_k_fitted,
            {{L"{k}", shown},
             {L"{battles}", tr_count(key::fitted_on_battles, static_cast<std::uint64_t>(fitted_on))}});
    }
    // the k is worked out all the same: the win chance may be turned on during the Run
    if (load_display_fields()[DisplayField::win_chance]) {
        log_message(line);
    } else {
        log_to_file(line);
    }
    return k;
}

std::optional<double> allies_win_chance(const std::wstring& players_file, double k) {
    // The rows are needed first, to learn which team counts as the allies; a file without rows
    // never reaches the core.
    const std::optional<overlay::PlayerRows> rows = overlay::read_players_file(players_file);
    if (!rows || rows->empty()) {
        return std::nullopt;
    }
    double percent = 0;
    if (core_win_chance(as_utf16(players_file), static_cast<std::uint32_t>(overlay::allies_team(*rows)), k,
                        &percent) != 0) {
        return std::nullopt;
    }
    return percent;
}

overlay::OverlayLaunch published_launch(pipeline::RunState& state, const std::wstring& players_file,
                                        const std::wstring& recording_folder) {
    overlay::OverlayLaunch launch = overlay::launch_with_settings(players_file, recording_folder);
    launch.allies_win_chance = allies_win_chance(players_file, state.win_chance_k.load());
    // Before the session has figures the launch keeps its default session line.
    if (const auto figures = state.session.figures()) {
        launch.session_line = pipeline::session_text(*figures);
    }
    return launch;
}

void follow_in_session(pipeline::RunState& state, const ExportOutcome& exported,
                       const std::wstring& players_file, ClientKind client_kind) {
    // Without a history row there is no id by which the session could follow the battle.
    if (exported.battle_id == 0) {
        return;
    }
    const std::optional<std::string> text = read_whole_file(players_file);
    const std::optional<minjson::Value> players = text ? minjson::parse_json(*text) : std::nullopt;
    if (!players || !players->is_array()) {
        return;
    }
    for (const minjson::Value& record : players->as_array()) {
        const minjson::Value* author = record.find("is_author");
        const minjson::Value* id = record.find("account_id");
        // Both fields must be present and of the right type; a record that lacks either is passed
        // over and the search goes on.
        if (author != nullptr && author->is_bool() && author->as_bool() && id != nullptr && id->is_number()) {
            const PublisherEntry& publisher = publisher_of(client_kind);
            state.session.battle_captured({exported.battle_id, static_cast<std::uint32_t>(id->as_number()),
                                           publisher.byte, exported_region(publisher), history_path()});
            state.session_page.show_start();
            // Stops at the first match, so a file hands over at most one author.
            return;
        }
    }
}

void add_tank_statistics(pipeline::RunState& state, const std::wstring& players_file, ClientKind client_kind,
                         std::int64_t battle_id) {
    if (!tank_pass_wanted(load_display_fields())) {
        return; // nothing would show the figures
    }
    // what the pass starts from: the file is replaced only while it still holds this
    const std::optional<std::string> career = read_whole_file(players_file);
    // Read before the core starts, so that any change made during the pass shows up as a
    // difference from this text.
    if (!career) {
        return;
    }
    // the pass ends by writing its file and replacing the players file: a closing console waits for it
    const win32::WriteInProgress writing;
    // beside the players file, named as the core names its temporary files, so a tidy-up takes it too
    wchar_t suffix[32];
    // Tick count and thread id keep passes apart. A tick count of 1000 on thread 0x1234 gives
    // ".00000000000003e81234.tmp": 25 characters, which fits the buffer with its terminator.
    std::swprintf(suffix, std::size(suffix), L".%016llx%04lx.tmp", ::GetTickCount64(),
                  ::GetCurrentThreadId() & 0xFFFFUL);
    const std::wstring completed = players_file + suffix;
    // the expected values the ratings need are kept in the battle history: without it, no ratings
    const std::wstring expected_values = load_battle_history() ? history_path() : std::wstring();
    if (core_write_tank_statistics_with_history(
            as_utf16(players_file), as_utf16(completed), publisher_of(client_kind).byte,
            expected_values.empty() ? nullptr : as_utf16(expected_values)) != 0) {
        return;
    }
    // Refused when the players file is no longer the published one or its text has changed; the
    // completed file then has no further use and is deleted.
    if (!replace_published_players_file(state, players_file, completed, &*career)) {
        ::DeleteFileW(completed.c_str());
        return;
    }
    // Comes after the replacement, because the core reads the tank figures from players_file,
    // which holds them only now.
    if (battle_id != 0) {
        const std::wstring history = history_path();
        core_history_result recorded{};
        static_cast<void>(
            core_record_tank_figures(as_utf16(history), battle_id, as_utf16(players_file), &recorded));
        tell_history(recorded, true);
    }
}

// One number in one record is enough. [{"battles":null},{"win_rate":51.2}] gives true; an empty
// array, text that doesn't parse, or fields that are all null give false.
bool has_statistics(std::string_view players_json) {
    const std::optional<minjson::Value> players = minjson::parse_json(players_json);
    if (!players || !players->is_array()) {
        return false;
    }
    for (const minjson::Value& record : players->as_array()) {
        for (const char* key : {"battles", "win_rate", "avg_damage"}) {
            if (const minjson::Value* value = record.find(key); value != nullptr && value->is_number()) {
                return true;
            }
        }
    }
    return false;
}

RosterCompleteness roster_completeness(std::string_view players_json) {
    RosterCompleteness roster;
    roster.statistics = has_statistics(players_json);
    const std::optional<minjson::Value> players = minjson::parse_json(players_json);
    // Unreadable text leaves all counts at 0, which is_whole_roster rejects because there are no
    // teams.
    if (!players || !players->is_array()) {
        return roster;
    }
    // A set, so that repeated numbers count once: teams 1, 1, 2 make 2. Records without a numeric
    // team add nothing.
    std::set<double> teams;
    for (const minjson::Value& record : players->as_array()) {
        const minjson::Value* nickname = record.find("nickname");
        const bool named = nickname != nullptr && nickname->is_string() && !nickname->as_string().empty();
        ++(named ? roster.named : roster.unnamed);
        if (const minjson::Value* team = record.find("team_number"); team != nullptr && team->is_number()) {
            teams.insert(team->as_number());
        }
    }
    roster.teams = teams.size();
    return roster;
}

bool is_whole_roster(const RosterCompleteness& roster) {
    // An empty roster has no unnamed records either; the demand for two teams is what keeps it
    // from counting as whole.
    return roster.unnamed == 0 && roster.teams >= 2;
}

bool is_more_complete(const RosterCompleteness& later, const RosterCompleteness& earlier) {
    if (earlier.statistics && !later.statistics) {
        return false;
    }
    // Names are compared first, and teams only when names are equal. Against 20 named in 1 team,
    // 20 in 2 teams is more complete, 19 in 2 teams is not, and an equal roster is not, so it
    // brings no needless replacement.
    return std::tie(later.named, later.teams) > std::tie(earlier.named, earlier.teams);
}

// Keeps a reference, so the RunState must outlive the capture.
RunningCapture::RunningCapture(pipeline::RunState& state) noexcept
    : state_(state), published_before_(state.captures_published.load()) {
    ++state_.captures_running;
}

RunningCapture::~RunningCapture() {
    --state_.captures_running;
}

bool publish_capture(pipeline::RunState& state, const std::wstring& work_folder,
                     const std::wstring& players_file, const fs::path& copy,
                     const fs::path& recording_folder) {
    ::DeleteFileW(copy.c_str()); // gone already is fine
    // Held to the end, so that checking the file, recording it as the last one, starting the
    // overlay and tidying up are one step for other captures.
    const std::lock_guard lock(state.publish_mutex);
    // Checked under the lock, because another capture's tidy-up deletes older players files under
    // the same lock.
    if (!win32::is_regular_file(players_file)) {
        return false; // a later capture of the battle has tidied it away
    }
    state.set_last_players_file(players_file);
    // The count going up is what tells a capture that started earlier and then fails to leave the
    // overlay alone.
    ++state.captures_published;
    state.overlay.start(published_launch(state, players_file, recording_folder.wstring()));
    // the tidy-up once the overlay has its launch: it lists the work folder, twice at times, while
    // the player waits for the tables
    const bool others_running = state.captures_running.load() > 1;
    // This capture is itself in captures_running, hence the test for more than 1. The mode tells
    // the tidy-up whether another capture may still be using its files.
    delete_stale_work_files(work_folder, players_file,
                            others_running ? OtherCaptures::running : OtherCaptures::none);
    // Another running capture may still be exporting its recording copy, so the copies go only
    // when this one is alone.
    if (!others_running) {
        delete_recording_copies(work_folder, 0);
    }
    return true;
}

bool replace_published_players_file(pipeline::RunState& state, const std::wstring& players_file,
                                    const std::wstring& replacement, const std::string* unchanged_from) {
    const std::lock_guard lock(state.publish_mutex);
    // Checked and renamed under one lock, so no capture can publish in between. The second test
    // keeps the rename from bringing back a file that was deleted.
    if (state.last_players_file() != players_file || !win32::is_regular_file(players_file)) {
        return false;
    }
    // A file that can't be read gives an empty optional, which differs from any text, so it counts
    // as changed.
    if (unchanged_from != nullptr && read_whole_file(players_file) != *unchanged_from) {
        return false;
    }
    // the overlay's watcher or a scanner may be reading the file just now
    if (!retry_while_held([&] {
            // Renaming over the old file means a reader doesn't meet a half-written one. Retries
            // happen with the publish lock held, so other publishing waits for them.
            return ::MoveFileExW(replacement.c_str(), players_file.c_str(), MOVEFILE_REPLACE_EXISTING) !=
                   FALSE;
        })) {
        return false;
    }
    // the watcher shows the new rows; their win chance comes with them
    state.overlay.post(
        overlay::set_allies_win_chance(allies_win_chance(players_file, state.win_chance_k.load())));
    return true;
}

void show_fetch_failed_overlay(pipeline::RunState& state, const fs::path& recording_folder,
                               const RunningCapture& capture, const std::wstring& status) {
    const std::lock_guard lock(state.publish_mutex);
    // If 3 captures were published when this one started and the count is now 4, newer tables are
    // on screen and the failure is not shown.
    if (state.captures_published.load() != capture.published_before()) {
        return;
    }
    // No players file is set, so the overlay has only the status text to show.
    overlay::OverlayLaunch launch;
    launch.recording_folder = recording_folder.wstring();
    launch.settings_file = config_path();
    launch.status_message = status.empty() ? tr(key::fetch_failed) : status;
    state.overlay.start(launch);
}

} // namespace kestrova
