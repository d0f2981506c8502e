#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::core {

// One account of the players file, fields in the order they are written.
struct PlayerRecord {
    std::uint32_t account_id = 0;
    std::optional<std::string> nickname;
    std::optional<std::uint32_t> team_number;
    std::optional<std::uint32_t> battles;
    std::optional<float> win_rate;
    std::optional<float> avg_damage;
    // the same three figures in the tank of this battle, added by the tank statistics pass
    std::optional<std::uint32_t> tank_battles;
    std::optional<float> tank_win_rate;
    std::optional<float> tank_avg_damage;
    // the ratings against the expected values learned so far, added by the same pass; absent when unknown
    std::optional<std::uint32_t> rating;
    std::optional<std::uint32_t> tank_rating;
    std::optional<bool> is_author;
    std::optional<std::string> clan_tag;
    std::optional<std::uint16_t> tank_id;
    std::optional<std::uint8_t> tank_level;
    std::optional<std::string> tank_short;
    std::optional<std::uint8_t> gunmarks;
    std::optional<std::uint32_t> platoon_id;
    std::optional<std::vector<std::uint32_t>> platoon_mate_ids;
    std::optional<std::vector<std::string>> boosters;
    // earlier battles of the history that this player was in, with or against; absent when none
    std::optional<std::uint32_t> met_before;
    // the exact counts behind battles, win_rate and avg_damage, kept for the battle history; the
    // players file does not carry them
    struct CareerCounts {
        std::uint64_t battles = 0;
        std::uint64_t wins = 0;
        std::uint64_t losses = 0;
        std::uint64_t damage_dealt = 0;
        bool operator==(const CareerCounts&) const = default;
    };
    std::optional<CareerCounts> career;

    bool operator==(const PlayerRecord&) const = default;
};

} // namespace kestrova::core
