/*
 * Builds the sorted player records of one battle from the tables gathered for it. Teams are
 * settled first, because the sort and the platoon links both read the team number copied into each
 * record. The records are then filled by account id, the author is marked, the list is put in
 * battle order and platoon mates are linked. A value that a table lacks stays an empty optional.
 */
#include "players/player_records.h"

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>
#include <unordered_map>

#include <kestrova/text/unicode_lower.h>

namespace kestrova::core {
namespace {

// Some recordings name no teams at all (or one for everybody); the account list then holds the
// first team followed by the second.
void apply_team_fallback(Roster& roster) {
    std::set<std::uint32_t> distinct;
    for (const auto& [account, team] : roster.tables.teams) {
        distinct.insert(team);
    }
    // Two different numbers anywhere are enough to keep the recorded teams, even if some accounts
    // have none.
    if (distinct.size() >= 2) {
        return;
    }
    // With an odd count the extra account goes to team 2: for 5 accounts half is 2, so places 0
    // and 1 get team 1 and places 2 to 4 get team 2.
    const std::size_t half = roster.account_order.size() / 2;
    for (std::size_t i = 0; i < roster.account_order.size(); ++i) {
        roster.tables.teams[roster.account_order[i]] = i < half ? 1 : 2;
    }
}

template <typename Map>
auto find_value(const Map& map, std::uint32_t account) -> std::optional<typename Map::mapped_type> {
    const auto it = map.find(account);
    if (it == map.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::vector<PlayerRecord> make_records(RosterTables& tables, const TankLookup& lookup_tank) {
    std::vector<PlayerRecord> records;
    records.reserve(tables.accounts.size());
    for (const std::uint32_t account : tables.accounts) {
        PlayerRecord& record = records.emplace_back();
        record.account_id = account;
        record.nickname = find_value(tables.nicknames, account);
        record.team_number = find_value(tables.teams, account);
        record.clan_tag = find_value(tables.clan_tags, account);
        record.tank_id = find_value(tables.vehicles, account);
        record.gunmarks = find_value(tables.gun_marks, account);
        // Moved out instead of copied through find_value, which leaves the table's entry hollow.
        // That is fine because the roster is build_player_records' own parameter and no later step
        // reads the boosters.
        if (auto it = tables.boosters.find(account); it != tables.boosters.end()) {
            record.boosters = std::move(it->second);
        }
        if (const auto membership = find_value(tables.platoons, account)) {
            record.platoon_id = membership->prebattle_id;
        }
        if (record.tank_id) {
            if (auto tank = lookup_tank(*record.tank_id)) {
                record.tank_level = tank->level;
                record.tank_short = std::move(tank->short_name);
            }
        }
    }
    return records;
}

void mark_author(std::vector<PlayerRecord>& records, const std::optional<std::string>& author_nickname) {
    if (!author_nickname) {
        return;
    }
    // Nicknames are compared in lower case, and the search stops at the first match. Other records
    // keep an empty is_author, not false.
    const std::string wanted = text::to_lower_unicode(*author_nickname);
    for (PlayerRecord& record : records) {
        if (record.nickname && text::to_lower_unicode(*record.nickname) == wanted) {
            record.is_author = true;
            return;
        }
    }
}

void order_by_battle_position(std::vector<PlayerRecord>& records,
                              const std::vector<std::uint32_t>& account_order) {
    std::unordered_map<std::uint32_t, std::size_t> position;
    for (std::size_t i = 0; i < account_order.size(); ++i) {
        position[account_order[i]] = i; // a repeated id keeps its later place
    }
    const auto sort_key = [&position](const PlayerRecord& record) {
        // Team 1 sorts first, team 2 second, and any other or absent team last.
        const int team_rank = record.team_number == 1u ? 0 : record.team_number == 2u ? 1 : 2;
        const auto it = position.find(record.account_id);
        // An account missing from the order gets the largest place, so it follows the listed ones
        // of its team; several such accounts are then ordered by id.
        const std::size_t place = it == position.end() ? std::numeric_limits<std::size_t>::max() : it->second;
        return std::tuple(team_rank, place, record.account_id);
    };
    std::ranges::stable_sort(records, {}, sort_key);
}

struct MembershipHash {
    // The team fills the high half and the prebattle id the low half: team 1 with id 7 gives
    // 0x100000007, so the same id in team 2 is another key.
    std::size_t operator()(const PlatoonMembership& m) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t{m.team_number} << 32) | m.prebattle_id);
    }
};

void link_platoon_mates(std::vector<PlayerRecord>& records,
                        const std::map<std::uint32_t, PlatoonMembership>& memberships) {
    std::unordered_map<PlatoonMembership, std::vector<std::uint32_t>, MembershipHash> platoons;
    for (const auto& [account, membership] : memberships) {
        platoons[membership].push_back(account); // ascending, since the memberships map is ordered
    }
    for (PlayerRecord& record : records) {
        if (!record.team_number || !record.platoon_id) {
            continue;
        }
        // the record's team may differ from the one its membership was recorded with (team fallback)
        const auto it = platoons.find({*record.team_number, *record.platoon_id});
        if (it == platoons.end()) {
            continue;
        }
        std::vector<std::uint32_t> mates;
        // In a platoon of 11, 12 and 13, account 12 gets 11 and 13. A lone member ends with no
        // mates, and the field then stays absent instead of becoming an empty list.
        std::ranges::copy_if(it->second, std::back_inserter(mates),
                             [&record](std::uint32_t id) { return id != record.account_id; });
        if (!mates.empty()) {
            record.platoon_mate_ids = std::move(mates);
        }
    }
}

} // namespace

std::vector<PlayerRecord> build_player_records(Roster roster, const TankLookup& lookup_tank) {
    apply_team_fallback(roster);
    std::vector<PlayerRecord> records = make_records(roster.tables, lookup_tank);
    mark_author(records, roster.author_nickname);
    order_by_battle_position(records, roster.account_order);
    link_platoon_mates(records, roster.tables.platoons);
    return records;
}

} // namespace kestrova::core
