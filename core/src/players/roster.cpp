/*
 * Builds up a battle's roster from replay payloads handed in one at a time. collect_roster passes
 * create packets to collect_create and the player lists of arena updates to collect_player; both
 * write to the same tables, keyed by account id. Table entries are added or overwritten here but
 * not removed, so the order of the payloads decides which value stands.
 */
#include "players/roster.h"

#include <algorithm>
#include <limits>

namespace kestrova::core {
namespace {

constexpr std::uint64_t max_account_id = std::numeric_limits<std::uint32_t>::max();

void collect_create(Roster& roster, const replay::CreatePayload& create) {
    // Only the first create packet names the author. If its arena value is 0, arena_id stays
    // empty, whatever later create packets carry.
    if (!roster.author_nickname) {
        roster.author_nickname = create.nickname;
        if (create.value64 != 0) {
            roster.arena_id = create.value64;
        }
    }
    const replay::BasePlayerCreate& base = *create.base_player_create;
    if (base.account_database_ids) {
        // A new list replaces the order, while the accounts set keeps the ids of earlier lists.
        roster.account_order.clear();
        for (const std::uint64_t id : *base.account_database_ids) {
            // The cast would cut a wider id down to another account's number: 4294967297 would
            // become 1.
            if (id > max_account_id) {
                continue;
            }
            const auto account = static_cast<std::uint32_t>(id);
            roster.account_order.push_back(account);
            roster.tables.accounts.insert(account);
        }
    }
    if (base.players_battle_categories_ids) {
        for (const auto& [id, category] : *base.players_battle_categories_ids) {
            if (id > max_account_id) {
                continue;
            }
            const auto account = static_cast<std::uint32_t>(id);
            roster.tables.accounts.insert(account);
            // categories 0 and 1 are the two sides; any other category says nothing about the team
            if (category.category == 0) {
                roster.tables.teams[account] = 1;
            } else if (category.category == 1) {
                roster.tables.teams[account] = 2;
            }
        }
    }
}

void collect_player(RosterTables& tables, const replay::Player& player) {
    const std::uint32_t account = player.account_id;
    // try_emplace keeps the first nickname seen, whereas the team below follows the latest update.
    tables.nicknames.try_emplace(account, player.nickname);
    tables.teams[account] = player.team_number;
    if (player.clan_tag) {
        tables.clan_tags[account] = *player.clan_tag;
    }
    if (player.prebattle_id && *player.prebattle_id != 0) {
        tables.platoons[account] = {player.team_number, *player.prebattle_id};
    }
    if (const auto vehicle = replay::vehicle_id(player)) {
        tables.vehicles[account] = *vehicle;
    }
    if (player.gun_marks) {
        // Clamped before narrowing, so 300 is stored as 255 instead of wrapping to 44, and -1 as
        // 0.
        tables.gun_marks[account] = static_cast<std::uint8_t>(std::clamp(player.gun_marks->type, 0, 255));
    }
    if (!player.boosters.empty()) {
        tables.boosters[account] = player.boosters;
    }
    tables.accounts.insert(account);
}

} // namespace

void collect_roster(Roster& roster, const replay::Payload& payload) {
    if (const auto* create = std::get_if<replay::CreatePayload>(&payload)) {
        collect_create(roster, *create);
        return;
    }
    const auto* method = std::get_if<replay::MethodPayload>(&payload);
    if (method == nullptr || !method->arena_update || !method->arena_update->players) {
        return;
    }
    for (const replay::Player& player : method->arena_update->players->players) {
        collect_player(roster.tables, player);
    }
}

} // namespace kestrova::core
