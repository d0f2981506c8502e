// The functions the host calls. They are noexcept: an exception that reaches one of them is
// a fault inside the core (memory exhausted, a broken invariant) and ends the process.

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include <kestrova/core.h>

#include "config/publishers.h"
#include "config/service_settings.h"
#include "entry_points/export_cause.h"
#include "entry_points/native_path.h"
#include "export/export_players.h"
#include "export/tank_pass.h"
#include "publisher.h"
#include "stats/statistics.h"
#include "tank_db/tank_database.h"

namespace kestrova::core {

// Translates the core's failure into the plain struct of the C interface. The kind starts as
// CORE_EXPORT_FAILED, so a cause without a case of its own keeps that value. The refused ids are
// copied whatever the kind is; with none, the field is just a terminator.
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
    // Each char is widened to one UTF-16 unit, which is right only for ASCII. "1a2b, 3c4d" fills
    // indexes 0 to 9 and the terminator goes to 10; a longer text stops after 63 units.
    std::copy_n(failure.refused_ids.begin(), n, cause.refused_ids);
    cause.refused_ids[n] = u'\0';
    return cause;
}

} // namespace kestrova::core

namespace {

// Cut to fit with its terminator; the table's texts are far shorter than the fields.
template <std::size_t N>
void copy_text(char (&field)[N], std::string_view text) {
    // One place is kept for the terminator, so a char[16] field takes at most 15 characters.
    const std::size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), n, field);
    field[n] = '\0';
}

// Common body of both plain export calls, which differ in tank_list and cause. An empty tank_list
// means the publisher's own database. On -1 the cause is left as the caller passed it, so a host
// must look at the return value first.
int32_t export_with(const char16_t* recording_path, const char16_t* players_path, uint8_t publisher,
                    std::optional<kestrova::core::Publisher> tank_list, core_export_cause* cause) {
    using namespace kestrova::core;
    // Must come before the string views are built, since constructing one from a null pointer is
    // undefined.
    if (recording_path == nullptr || players_path == nullptr) {
        return -1;
    }
    const auto exported = export_players(native_path_from_utf16(std::u16string_view(recording_path)),
                                         native_path_from_utf16(std::u16string_view(players_path)),
                                         publisher_from_byte(publisher), nullptr, tank_list);
    // the message stays in the core: the host learns what it can act on, the cause
    if (cause != nullptr) {
        *cause = exported ? core_export_cause{CORE_EXPORT_OK, {}} : cause_of(exported.error());
    }
    return exported ? 0 : 1;
}

} // namespace

extern "C" {

void core_init_tank_databases(void) noexcept {
    kestrova::core::init_tank_databases();
}

void core_set_tank_db_realm(int32_t realm) noexcept {
    // Keeps only the low byte: 257 (0x101) selects the same database as 1, and -1 becomes 255. The
    // cast to unsigned comes first so that the mask works on a well-defined bit pattern.
    kestrova::core::set_tank_db_selector(static_cast<std::uint8_t>(static_cast<std::uint32_t>(realm) & 0xFF));
}

int32_t core_export_players(const char16_t* recording_path, const char16_t* players_path,
                            uint8_t publisher) noexcept {
    // The selection is read here, once, and passed by value, so a later core_set_tank_db_realm
    // does not change the list this export was given.
    return export_with(recording_path, players_path, publisher, kestrova::core::selected_tank_list(),
                       nullptr);
}

int32_t core_export_players_with_cause(const char16_t* recording_path, const char16_t* players_path,
                                       uint8_t publisher, core_export_cause* cause) noexcept {
    return export_with(recording_path, players_path, publisher, std::nullopt, cause);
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

int32_t core_write_tank_statistics(const char16_t* players_path, const char16_t* completed_path,
                                   uint8_t publisher) noexcept {
    // A null history path leaves the optional empty in the function below, which is how the pass
    // is told to work without a history. The null checks on the other paths are done there too.
    return core_write_tank_statistics_with_history(players_path, completed_path, publisher, nullptr);
}

int32_t core_write_tank_statistics_with_history(const char16_t* players_path, const char16_t* completed_path,
                                                uint8_t publisher, const char16_t* history_path) noexcept {
    using namespace kestrova::core;
    if (players_path == nullptr || completed_path == nullptr) {
        return -1;
    }
    // Stays empty for a null pointer. An empty string is not null, so it still counts as a history
    // path.
    std::optional<std::filesystem::path> history;
    if (history_path != nullptr) {
        history = native_path_from_utf16(std::u16string_view(history_path));
    }
    const auto written = write_tank_statistics(native_path_from_utf16(std::u16string_view(players_path)),
                                               native_path_from_utf16(std::u16string_view(completed_path)),
                                               publisher_from_byte(publisher), sleep_for_retry, history);
    // Three outcomes in one value: no value is a failure (1), a value of true means the file was
    // written (0), and false means there was nothing to write (2). Testing only whether a value is
    // present would report the last case as success.
    return !written ? 1 : *written ? 0 : 2;
}

int32_t core_has_application_ids(uint8_t publisher) noexcept {
    using namespace kestrova::core;
    // Whatever keeps an endpoint from being made gives 0, a malformed id list as well as a missing
    // one.
    return endpoint_for(publisher_from_byte(publisher)) ? 1 : 0;
}

int32_t core_check_application_id(const char16_t* application_id, uint8_t publisher) noexcept {
    using namespace kestrova::core;
    if (application_id == nullptr) {
        return -1;
    }
    const std::u16string_view wide(application_id);
    // The ASCII test has to precede the narrowing below, which keeps only the low byte of a unit:
    // U+0130 would turn into 0x30, the digit "0", and a wrong id could pass as a valid one. The
    // length test rejects surrounding spaces and lists of several ids.
    if (wide.size() != 32 || !std::ranges::all_of(wide, [](char16_t c) { return c < 0x80; })) {
        return -1;
    }
    // Leaves the check for hexadecimal digits to the parser used for configured lists, so an id
    // accepted here is also accepted there. The source text only appears in an error message,
    // which is dropped.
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
    // Reached only through the unchecked case. A host should not treat it as a refusal, since the
    // same id may be accepted on a later try.
    return 2;
}

int32_t core_publisher_count(void) noexcept {
    return static_cast<int32_t>(kestrova::core::publishers().size());
}

int32_t core_publisher_at(int32_t index, core_publisher_info* info) noexcept {
    const auto rows = kestrova::core::publishers();
    // The sign is tested before the cast to an unsigned size. On -1 nothing is written to info.
    if (info == nullptr || index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
        return -1;
    }
    const kestrova::core::PublisherInfo& row = rows[static_cast<std::size_t>(index)];
    *info = core_publisher_info{};
    // The struct was zeroed just before, so bytes after each text's terminator are zero and hold
    // nothing left over from the caller.
    info->publisher = static_cast<uint8_t>(row.publisher);
    copy_text(info->tag, row.tag);
    copy_text(info->name, row.name);
    copy_text(info->ids_variable, row.ids_variable);
    copy_text(info->ids_config_key, row.ids_config_key);
    copy_text(info->region_variable, row.region_variable);
    copy_text(info->region_config_key, row.region_config_key);
    // This is the upper bound for the index of core_region_at: with 3 regions, 0 to 2 are valid.
    info->region_count = static_cast<int32_t>(row.regions.size());
    return 0;
}

int32_t core_region_at(uint8_t publisher, int32_t index, core_region_info* info) noexcept {
    const auto rows = kestrova::core::publishers();
    // Stricter than the exports, which map a byte past the list to a publisher: with two rows,
    // byte 2 gives -1 here. The check also makes the direct indexing below valid.
    if (info == nullptr || publisher >= rows.size()) {
        return -1;
    }
    const auto regions = rows[publisher].regions;
    if (index < 0 || static_cast<std::size_t>(index) >= regions.size()) {
        return -1;
    }
    *info = core_region_info{};
    // For a publisher with a single region both texts are empty and the call still returns 0, so
    // an empty code is not a sign of failure.
    copy_text(info->code, regions[static_cast<std::size_t>(index)].code);
    copy_text(info->label, regions[static_cast<std::size_t>(index)].label);
    return 0;
}

} // extern "C"
