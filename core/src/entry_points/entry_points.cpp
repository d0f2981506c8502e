// The functions the host calls. They are noexcept: an exception that reaches one of them is
// a fault inside the core (memory exhausted, a broken invariant) and ends the process.

#include <algorithm>
#include <iterator>
#include <string_view>

#include <kestrova/core.h>

#include "config/service_settings.h"
#include "entry_points/export_cause.h"
#include "entry_points/native_path.h"
#include "export/export_players.h"
#include "export/tank_pass.h"
#include "publisher.h"
#include "stats/statistics.h"
#include "tank_db/tank_database.h"

namespace kestrova::core {

core_export_cause cause_of(const Failure& failure) {
    using kestrova::core::FailureCause;
    core_export_cause cause{CORE_EXPORT_FAILED, {}};
    switch (failure.cause) {
    case FailureCause::application_id_refused:
        cause.kind = CORE_EXPORT_ID_REFUSED;
        break;
    case FailureCause::application_id_missing:
        cause.kind = CORE_EXPORT_NO_ID;
        break;
    case FailureCause::service_unavailable:
        cause.kind = CORE_EXPORT_SERVICE_DOWN;
        break;
    case FailureCause::other:
        break;
    }
    // ASCII by construction (hexadecimal digits, commas, spaces); cut to fit with its terminator
    const std::size_t n = std::min(failure.refused_ids.size(), std::size(cause.refused_ids) - 1);
    std::copy_n(failure.refused_ids.begin(), n, cause.refused_ids);
    cause.refused_ids[n] = u'\0';
    return cause;
}

} // namespace kestrova::core

extern "C" {

void core_init_tank_databases(void) noexcept {
    kestrova::core::init_tank_databases();
}

void core_set_tank_db_realm(int32_t realm) noexcept {
    kestrova::core::set_tank_db_selector(static_cast<std::uint8_t>(static_cast<std::uint32_t>(realm) & 0xFF));
}

int32_t core_export_players(const char16_t* recording_path, const char16_t* players_path,
                            uint8_t publisher) noexcept {
    return core_export_players_with_cause(recording_path, players_path, publisher, nullptr);
}

int32_t core_export_players_with_cause(const char16_t* recording_path, const char16_t* players_path,
                                       uint8_t publisher, core_export_cause* cause) noexcept {
    using namespace kestrova::core;
    if (recording_path == nullptr || players_path == nullptr) {
        return -1;
    }
    const auto exported = export_players(native_path_from_utf16(std::u16string_view(recording_path)),
                                         native_path_from_utf16(std::u16string_view(players_path)),
                                         publisher_from_byte(publisher));
    // the message stays in the core: the host learns what it can act on, the cause
    if (cause != nullptr) {
        *cause = exported ? core_export_cause{CORE_EXPORT_OK, {}} : cause_of(exported.error());
    }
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

int32_t core_has_application_ids(uint8_t publisher) noexcept {
    using namespace kestrova::core;
    return endpoint_for(publisher_from_byte(publisher)) ? 1 : 0;
}

int32_t core_check_application_id(const char16_t* application_id, uint8_t publisher) noexcept {
    using namespace kestrova::core;
    if (application_id == nullptr) {
        return -1;
    }
    const std::u16string_view wide(application_id);
    if (wide.size() != 32 || !std::ranges::all_of(wide, [](char16_t c) { return c < 0x80; })) {
        return -1;
    }
    const auto ids = parse_application_ids(std::string(wide.begin(), wide.end()), "the application id");
    if (!ids || ids->size() != 1) {
        return -1;
    }
    switch (check_application_id(ids->front(), publisher_from_byte(publisher))) {
    case IdCheck::accepted:
        return 0;
    case IdCheck::refused:
        return 1;
    case IdCheck::unchecked:
        break;
    }
    return 2;
}

} // extern "C"
