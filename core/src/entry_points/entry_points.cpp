// The functions the host calls. They are noexcept: an exception that reaches one of them is
// a fault inside the core (memory exhausted, a broken invariant) and ends the process.

#include <string_view>

#include <kestrova/core.h>

#include "entry_points/native_path.h"
#include "export/export_players.h"
#include "export/tank_pass.h"
#include "publisher.h"
#include "tank_db/tank_database.h"

extern "C" {

void core_init_tank_databases(void) noexcept {
    kestrova::core::init_tank_databases();
}

void core_set_tank_db_realm(int32_t realm) noexcept {
    kestrova::core::set_tank_db_selector(static_cast<std::uint8_t>(static_cast<std::uint32_t>(realm) & 0xFF));
}

int32_t core_export_players(const char16_t* recording_path, const char16_t* players_path,
                            uint8_t publisher) noexcept {
    using namespace kestrova::core;
    if (recording_path == nullptr || players_path == nullptr) {
        return -1;
    }
    const auto exported = export_players(native_path_from_utf16(std::u16string_view(recording_path)),
                                         native_path_from_utf16(std::u16string_view(players_path)),
                                         publisher_from_byte(publisher));
    // the host learns only success or failure; the message is dropped on purpose
    return exported ? 0 : 1;
}

int32_t core_add_tank_statistics(const char16_t* players_path, uint8_t publisher) noexcept {
    using namespace kestrova::core;
    if (players_path == nullptr) {
        return -1;
    }
    const auto added = add_tank_statistics(native_path_from_utf16(std::u16string_view(players_path)),
                                           publisher_from_byte(publisher));
    return added ? 0 : 1;
}

} // extern "C"
