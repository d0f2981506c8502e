#pragma once

// The core's whole public surface: functions with unmangled names and plain arguments.
// Paths are zero-terminated UTF-16 strings.

#include <stdint.h>

#ifdef __cplusplus
#define KESTROVA_NOEXCEPT noexcept
extern "C" {
#else
#define KESTROVA_NOEXCEPT
#endif

// Downloads both tank databases once per process (later calls only log).
void core_init_tank_databases(void) KESTROVA_NOEXCEPT;

// The publisher byte of every entry point is the publisher's position in the list below (0 Wargaming,
// 1 Lesta); a byte past the list means Lesta, as it always has.

// Selects the tank database that later core_export_players calls name vehicles from: low byte 1 is
// Lesta, anything else Wargaming. Only core_export_players reads it; the other exports use their
// publisher's own tank database.
void core_set_tank_db_realm(int32_t realm) KESTROVA_NOEXCEPT;

// Exports one recording to a players file, naming vehicles from the database core_set_tank_db_realm
// chose. Returns 0 on success, 1 on failure, -1 when a path is null.
int32_t core_export_players(const char16_t* recording_path, const char16_t* players_path,
                            uint8_t publisher) KESTROVA_NOEXCEPT;

// Why an export failed, for a host that tells the player what to do about it.
enum {
    CORE_EXPORT_OK = 0,
    CORE_EXPORT_FAILED = 1,       // anything not named below (recording, output folder, service error)
    CORE_EXPORT_ID_REFUSED = 2,   // the service refused every application id it was given
    CORE_EXPORT_NO_ID = 3,        // no usable application id is configured for the publisher
    CORE_EXPORT_SERVICE_DOWN = 4, // the statistics requests ran out of retries
};

typedef struct core_export_cause {
    int32_t kind; // one of CORE_EXPORT_*
    // CORE_EXPORT_ID_REFUSED: the refused ids by their last four characters, "1a2b, 3c4d", zero-terminated
    char16_t refused_ids[64];
} core_export_cause;

// core_export_players with the publisher's own tank database, and when `cause` is not null, why it
// failed (kind CORE_EXPORT_OK on success).
int32_t core_export_players_with_cause(const char16_t* recording_path, const char16_t* players_path,
                                       uint8_t publisher, core_export_cause* cause) KESTROVA_NOEXCEPT;

// 1 when the publisher has a usable application id list from the environment or the build, else 0.
int32_t core_has_application_ids(uint8_t publisher) KESTROVA_NOEXCEPT;

// Checks one application id (zero-terminated UTF-16) with one account info request on the publisher's
// service (the Wargaming region as KESTROVA_WG_REGION says). Returns 0 when the service accepts it, 1
// when it refuses it (INVALID_APPLICATION_ID), 2 when it could not be checked now (no answer, another
// error), -1 when the id is null or not 32 hexadecimal digits.
int32_t core_check_application_id(const char16_t* application_id, uint8_t publisher) KESTROVA_NOEXCEPT;

// Adds every player's statistics in the tank of this battle to a players file that an export wrote,
// replacing the file whole, so that a reader sees the career file or the complete one. Meant to run
// after the career file is shown: it takes a few requests per player.
// Returns 0 when the file was completed (or no player has a tank), 1 when the pass failed (logged;
// the file stays as it was), -1 when the path is null.
int32_t core_add_tank_statistics(const char16_t* players_path, uint8_t publisher) KESTROVA_NOEXCEPT;

// The same pass, its result written to `completed_path` (a new file beside the players file) instead of
// over the players file, which stays as it is: for a host that replaces the players file itself, once
// it has seen that the file is still the one it shows. Returns 0 when the completed file was written,
// 2 when no player has a tank (nothing written), 1 when the pass failed (logged), -1 when a path is null.
int32_t core_write_tank_statistics(const char16_t* players_path, const char16_t* completed_path,
                                   uint8_t publisher) KESTROVA_NOEXCEPT;

// core_write_tank_statistics asking each player's whole garage, which is learned into the expected
// values kept in the history at `history_path` (each account once per publisher and region); then every
// player is rated against them: "rating" for the account, when its tanks with expected values hold at
// least 60 % of its battles, and "tank_rating" for the battle's tank, when it has expected values and
// the player 10 battles in it (each absent otherwise). A history that cannot be written still rates
// from what it holds; one that cannot be read rates nobody; neither fails the pass. A null
// `history_path` is core_write_tank_statistics. Returns as core_write_tank_statistics.
int32_t core_write_tank_statistics_with_history(const char16_t* players_path, const char16_t* completed_path,
                                                uint8_t publisher,
                                                const char16_t* history_path) KESTROVA_NOEXCEPT;

// What a host needs to list the publishers and their regions instead of naming them. Every text is
// ASCII and zero-terminated.
typedef struct core_publisher_info {
    uint8_t publisher;          // the publisher byte: the position in the list
    char tag[16];               // "wg", "lesta"
    char name[32];              // "Wargaming", "Lesta"
    char ids_variable[64];      // the environment variable the core reads the application ids from
    char ids_config_key[64];    // the config.json key of a player's own ids
    char region_variable[64];   // the environment variable that chooses the region; empty with one
    char region_config_key[64]; // the config.json key of the chosen region; empty with one
    int32_t region_count;       // at least 1; the first region serves when none is chosen
} core_publisher_info;

typedef struct core_region_info {
    char code[16];  // the value of region_variable and region_config_key; empty for a lone region
    char label[16]; // as a menu shows it
} core_region_info;

int32_t core_publisher_count(void) KESTROVA_NOEXCEPT;
// Fills *info and returns 0; -1 when the index is outside 0..count-1 or info is null.
int32_t core_publisher_at(int32_t index, core_publisher_info* info) KESTROVA_NOEXCEPT;
// Fills *info with the publisher's region at index and returns 0; -1 when either is out of range or
// info is null.
int32_t core_region_at(uint8_t publisher, int32_t index, core_region_info* info) KESTROVA_NOEXCEPT;

// ---- Battle history, the author's session and the win chance ---------------------------------
// The history is one SQLite file (the host's is history.sqlite in its data folder). Every function
// below opens it for its own work and closes it again, waits up to 5 s for another process's write,
// and never fails an export because of it. A file that is not a database or is damaged is renamed
// aside under a new name ("<name>.bad", "<name>.bad-2", ...) and a new one started; a file another
// program holds past the wait is left as it is and that battle is not recorded; a file written by a
// newer Kestrova is left untouched and the history is off for the rest of the process.

typedef struct core_history_result {
    int64_t battle_id; // the battle's row in the history, 0 when it was not recorded
    // 0 recorded; 1 recorded in a new file after the old one was set aside; 2 not recorded; 3 the
    // battle was in the history since longer than 15 minutes and keeps its figures (battle_id 0)
    int32_t status;
    // for status 1, 2 and 3: one line for the player (UTF-16, zero-terminated, cut to fit; empty for
    // status 2 once the player has heard why the history is off)
    char16_t notice[512];
} core_history_result;

// core_export_players_with_cause, and the battle recorded in the history at `history_path` (null:
// none, exactly as core_export_players_with_cause). The players file's records gain "met_before": N
// (earlier battles of the history with this player, with or against; absent when none; never on the
// author's record). One battle is one row however often it is exported: the recording's own arena
// number decides, else `battle_key` (null or empty: none; e.g. the recording folder and the time its
// live file appeared), else the author and the roster's accounts. A later export within 15 minutes
// of the battle's first capture replaces its players' rows, a later one keeps them (status 3); the
// author's counts at the start are written once. `result` may be null. Returns as core_export_players.
int32_t core_export_players_to_history(const char16_t* recording_path, const char16_t* players_path,
                                       uint8_t publisher, const char16_t* history_path,
                                       const char16_t* battle_key, core_export_cause* cause,
                                       core_history_result* result) KESTROVA_NOEXCEPT;

// core_export_players_to_history, with the author's nickname as the host knows it (the recording
// folder's name; null or empty: none): when the recording names no author of its roster, the record
// it names (exact spelling, else Unicode lowercase, else its ASCII letters and digits) is marked
// "is_author" in the players file and is the history's author of the battle. With no author at all,
// the one account of the roster that was the author of earlier battles of the history is; else the
// battle's records get no "met_before". `history_path` may be null (the author is marked all the same).
int32_t core_export_players_to_history_as(const char16_t* recording_path, const char16_t* players_path,
                                          uint8_t publisher, const char16_t* history_path,
                                          const char16_t* battle_key, const char16_t* author_nickname,
                                          core_export_cause* cause,
                                          core_history_result* result) KESTROVA_NOEXCEPT;

// After a tank statistics pass: the players file's tank figures written into the history's battle
// `battle_id` (as its export's result gave it). Returns 0 when they were written, 1 when the file
// cannot be read, the history cannot be written or holds no such battle (`result` says which), -1
// when a path is null. `result` may be null.
int32_t core_record_tank_figures(const char16_t* history_path, int64_t battle_id,
                                 const char16_t* players_path, core_history_result* result) KESTROVA_NOEXCEPT;

// An account's career counts as the account service gives them.
typedef struct core_career {
    uint64_t battles;
    uint64_t wins;
    uint64_t losses;
    uint64_t damage_dealt;
} core_career;

// Asks the publisher's /wotb/account/info/ for one account's statistics.all battles, wins, losses
// and damage_dealt: one request (retried up to 3 times with pauses, ids in rotation). Returns 0 with
// `career` filled; 1 the account is hidden or unknown (no figures in the answer); 2 the request failed
// (`cause`, when not null, says why, as for an export); -1 when `career` is null.
int32_t core_fetch_career(uint32_t account_id, uint8_t publisher, core_career* career,
                          core_export_cause* cause) KESTROVA_NOEXCEPT;

// The author's counts at the start of a recorded battle, as its export fetched them. Returns 0 with
// `career` filled, 1 when the history has none for that battle, 2 when the history cannot be read,
// -1 when a pointer is null.
int32_t core_battle_start_career(const char16_t* history_path, int64_t battle_id,
                                 core_career* career) KESTROVA_NOEXCEPT;

enum {
    CORE_OUTCOME_UNKNOWN = 0, // the counts do not tell the battle's outcome: nothing is stored
    CORE_OUTCOME_WIN = 1,
    CORE_OUTCOME_LOSS = 2,
    CORE_OUTCOME_DRAW = 3,
};

// Settles a recorded battle's outcome from the author's counts at its start and after it: when
// battles grew by exactly one, wins grown is a win, losses grown a loss, neither a draw; that outcome
// and the battle's own damage (damage dealt now minus at its start) are stored. Returns one of
// CORE_OUTCOME_*, or -1 when a pointer is null or the history cannot be written.
int32_t core_settle_battle(const char16_t* history_path, int64_t battle_id, const core_career* at_start,
                           const core_career* now) KESTROVA_NOEXCEPT;

// core_settle_battle for the `count` battles of `battle_ids` that lie together between `at_start` and
// `now`, which cannot tell them apart (as when the next battle began before the service had counted
// the one before it, so that both started at the same counts): only when battles grew by exactly
// `count` and all ended alike (wins grew by `count`: wins; losses: losses; neither: draws) does each
// get that outcome; with more than one their damage is not stored, as it cannot be split. Returns one
// of CORE_OUTCOME_* (UNKNOWN: nothing stored), or -1 when a pointer is null, count is below 1 or the
// history cannot be written.
int32_t core_settle_battles(const char16_t* history_path, const int64_t* battle_ids, int32_t count,
                            const core_career* at_start, const core_career* now) KESTROVA_NOEXCEPT;

typedef struct core_session {
    uint64_t battles;
    uint64_t wins;
    double win_percent; // wins / battles x 100
    double avg_damage;  // damage dealt in the session / battles
} core_session;

// The session so far: `now` minus the counts at the start of the session's first battle. Returns 0
// with `session` filled; 1 when no battle lies between them (or `now` is smaller); -1 when a pointer
// is null.
int32_t core_session_figures(const core_career* at_first_battle, const core_career* now,
                             core_session* session) KESTROVA_NOEXCEPT;

// The win chance's factor k for the publisher: fitted by maximum likelihood on the history's battles
// with a win or a loss and both rosters once there are at least 100 (clamped to 0.25..2), else 1.
// `fitted_on` gets the number of battles it was fitted on (0: the default). A history that is missing
// or cannot be read gives the default. Returns 0, or -1 when a pointer is null.
int32_t core_win_chance_k(const char16_t* history_path, uint8_t publisher, double* k,
                          int32_t* fitted_on) KESTROVA_NOEXCEPT;

// The win chance of team `team` (1 or 2) from a players file: each player's strength is the win rate
// (60 % tank, 40 % career with at least 50 battles in the tank) shrunk toward 50 by n / (n + 100);
// L = the sum of logit(r / 100) over the team minus that over the other; P = 1 / (1 + exp(-k L)).
// `percent` gets P in percent clamped to 5..95, as it is shown. Players without statistics count as
// 50 %. Returns 0, 1 when the file cannot be read, -1 when a pointer is null or team is not 1 or 2.
int32_t core_win_chance(const char16_t* players_path, uint32_t team, double k,
                        double* percent) KESTROVA_NOEXCEPT;
// Writes the history page (history.html: one file with its figures and its chart library inlined,
// that opens from disk with no network) of the publisher's battles in the history at `history_path`,
// which is only read: never created, migrated or changed. The page is written whole beside
// `page_path` and renamed over it, so a reader sees the old page or the whole new one. `battles`
// (may be null) gets the number of battles on the page. `result` (may be null) gets status 0 on
// success, else 2 and the reason in `notice`. Returns 0 when the page was written; 1 when the history
// cannot be read (missing, damaged, locked past 5 s, written by a newer Kestrova) and no page was
// written; 2 when the page cannot be written (the old one stays); -1 when a path is null.
int32_t core_write_history_page(const char16_t* history_path, uint8_t publisher, const char16_t* page_path,
                                int64_t* battles, core_history_result* result) KESTROVA_NOEXCEPT;
// The publisher of the history's newest battle, for a host that shows the page of the battles the
// player fought last. Returns 0 with `publisher` set; 1 when the history holds no battle or cannot be
// read (it is only read); -1 when a pointer is null.
int32_t core_history_newest_publisher(const char16_t* history_path, uint8_t* publisher) KESTROVA_NOEXCEPT;
// ---- end of the battle history block -----------------------------------------------------------

#ifdef __cplusplus
}
#endif
