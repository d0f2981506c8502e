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

#ifdef __cplusplus
}
#endif
