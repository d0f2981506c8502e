#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <kestrova/replay/payload.h>

namespace kestrova::core {

// A platoon is only the same platoon within one team, so the team travels with the prebattle id.
struct PlatoonMembership {
    std::uint32_t team_number = 0;
    std::uint32_t prebattle_id = 0;

    bool operator==(const PlatoonMembership&) const = default;
};

// Everything the recording says per account. Ordered maps, so that records come out in ascending
// account id without a sort of their own.
struct RosterTables {
    std::set<std::uint32_t> accounts;
    std::map<std::uint32_t, std::string> nicknames;
    std::map<std::uint32_t, std::uint32_t> teams;
    std::map<std::uint32_t, std::string> clan_tags;
    std::map<std::uint32_t, std::uint16_t> vehicles;
    std::map<std::uint32_t, std::uint8_t> gun_marks;
    std::map<std::uint32_t, std::vector<std::string>> boosters;
    std::map<std::uint32_t, PlatoonMembership> platoons;
};

struct Roster {
    RosterTables tables;
    // the battle's own order of accounts, from the latest account list of a create packet
    std::vector<std::uint32_t> account_order;
    // the nickname of the first create packet: the recording's author
    std::optional<std::string> author_nickname;
    // the 64-bit value of that same packet: the arena's own number, which every copy of one battle's
    // recording shares and no other battle has
    std::optional<std::uint64_t> arena_id;
};

// Merges what one payload says about the battle's accounts into the roster; payloads without
// roster data change nothing.
void collect_roster(Roster& roster, const replay::Payload& payload);

} // namespace kestrova::core
