#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <kestrova/replay/boxed.h>

namespace kestrova::replay {

struct TurboBattlesStatistics {
    double turbo_battle_chance = 0;
    double turbo_leave_chance = 0;
    std::uint32_t possible_turbo_battles_not_for_skip = 0;
    std::uint32_t possible_turbo_battles_for_skip = 0;
    std::uint32_t turbo_battles_for_skip = 0;
    std::uint32_t turbo_battles_not_for_skip = 0;
    std::int32_t ab_skip = 0;
    double beta = 0;
    std::int32_t premium_veh_diff = 0;
    std::int32_t ht_diff = 0;
    double alpha = 0;
};

// Value of one "playersBattleCategoriesIds" entry: (category 0-255, an unsigned 32-bit value).
struct BattleCategory {
    std::uint8_t category = 0;
    std::uint32_t value = 0;
};

struct BasePlayerCreate {
    // account id -> category, in the order the pickled dictionary holds them
    std::optional<std::vector<std::pair<std::uint64_t, BattleCategory>>> players_battle_categories_ids;
    std::uint8_t battle_level = 0;
    std::uint8_t battle_category_id = 0;
    bool mouse_enabled = false;
    std::uint8_t mm_type = 0;
    std::uint8_t camouflage_slot = 0;
    // element type is not used by anyone; only the list's length is kept
    std::optional<std::size_t> avg_mmr_length;
    std::optional<std::vector<std::pair<std::uint64_t, double>>> player_wait_times;
    std::optional<std::vector<std::uint64_t>> account_database_ids;
    std::optional<TurboBattlesStatistics> turbo_battles_stats;
};

// Packet type 0.
struct CreatePayload {
    std::string nickname;
    std::uint64_t value64 = 0;
    std::uint32_t value32 = 0;
    // boxed: few packets carry it, and a Payload is as large as its largest kind
    Boxed<BasePlayerCreate> base_player_create;
};

struct GunMarks {
    std::int32_t type = 0;
};

struct Player {
    std::optional<std::vector<std::uint8_t>> serialized_veh_data;
    std::string nickname;
    std::uint32_t team_number = 0;
    std::uint32_t account_id = 0;
    std::optional<std::string> clan_tag;
    std::optional<std::uint32_t> prebattle_id;
    std::optional<std::uint32_t> platoon_number;
    std::vector<std::string> boosters;
    std::optional<GunMarks> gun_marks;
};

struct Players {
    std::vector<Player> players;
};

struct UpdateArena {
    std::optional<Players> players;
};

// Packet type 8.
struct MethodPayload {
    std::uint32_t method_id = 0;
    std::optional<std::uint64_t> update_kind;
    std::optional<UpdateArena> arena_update;
};

// Any other packet type; its bytes are never looked at.
struct UnknownPayload {
    std::uint32_t packet_type = 0;
};

using Payload = std::variant<CreatePayload, MethodPayload, UnknownPayload>;

// The first two bytes of serialized_veh_data, little-endian; absent when there are fewer.
std::optional<std::uint16_t> vehicle_id(const Player& player);

} // namespace kestrova::replay
