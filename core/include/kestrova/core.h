#pragma once

// The core's whole public surface: a few functions with unmangled names and plain arguments.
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

// Adds every player's statistics in the tank of this battle to a players file that an export wrote,
// replacing the file whole, so that a reader sees the career file or the complete one. Meant to run
// after the career file is shown: it takes a few requests per player. publisher as above.
// Returns 0 when the file was completed (or no player has a tank), 1 when the pass failed (logged;
// the file stays as it was), -1 when the path is null.
int32_t core_add_tank_statistics(const char16_t* players_path, uint8_t publisher) KESTROVA_NOEXCEPT;

#ifdef __cplusplus
}
#endif
