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

// Selects the tank database for later exports: low byte 1 is Lesta, anything else Wargaming.
void core_set_tank_db_realm(int32_t realm) KESTROVA_NOEXCEPT;

// Exports one recording to a players file. publisher: 0 Wargaming, anything else Lesta.
// Returns 0 on success, 1 on failure, -1 when a path is null.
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

// core_export_players, and when `cause` is not null, why it failed (kind CORE_EXPORT_OK on success).
int32_t core_export_players_with_cause(const char16_t* recording_path, const char16_t* players_path,
                                       uint8_t publisher, core_export_cause* cause) KESTROVA_NOEXCEPT;

// 1 when the publisher (0 Wargaming, anything else Lesta) has a usable application id list from the
// environment or the build, else 0.
int32_t core_has_application_ids(uint8_t publisher) KESTROVA_NOEXCEPT;

// Checks one application id (zero-terminated UTF-16) with one account info request on the publisher's
// service (the Wargaming region as KESTROVA_WG_REGION says). Returns 0 when the service accepts it, 1
// when it refuses it (INVALID_APPLICATION_ID), 2 when it could not be checked now (no answer, another
// error), -1 when the id is null or not 32 hexadecimal digits.
int32_t core_check_application_id(const char16_t* application_id, uint8_t publisher) KESTROVA_NOEXCEPT;

// Adds every player's statistics in the tank of this battle to a players file that an export wrote,
// replacing the file whole, so that a reader sees the career file or the complete one. Meant to run
// after the career file is shown: it takes a few requests per player. publisher as above.
// Returns 0 when the file was completed (or no player has a tank), 1 when the pass failed (logged;
// the file stays as it was), -1 when the path is null.
int32_t core_add_tank_statistics(const char16_t* players_path, uint8_t publisher) KESTROVA_NOEXCEPT;

// The same pass, its result written to `completed_path` (a new file beside the players file) instead of
// over the players file, which stays as it is: for a host that replaces the players file itself, once
// it has seen that the file is still the one it shows. Returns 0 when the completed file was written,
// 2 when no player has a tank (nothing written), 1 when the pass failed (logged), -1 when a path is null.
int32_t core_write_tank_statistics(const char16_t* players_path, const char16_t* completed_path,
                                   uint8_t publisher) KESTROVA_NOEXCEPT;

#ifdef __cplusplus
}
#endif
