#pragma once

// The overlay's form of one players-file record, and the tolerant reader of that file: a key that
// is missing or of another JSON type never fails a row, it only leaves its field absent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/minjson.h"

namespace kestrova::overlay {

struct PlayerRow {
    std::uint32_t account_id = 0;
    std::string nickname; // UTF-8
    std::optional<std::string> clan_tag;
    std::optional<std::int32_t> team_number;
    std::optional<std::uint32_t> battles;
    std::optional<float> win_rate;
    std::optional<float> avg_damage;
    // the core's second pass adds these; each rating is absent while its expected values are unknown
    std::optional<float> rating;
    // in the tank of this battle
    std::optional<std::uint32_t> tank_battles;
    std::optional<float> tank_win_rate;
    std::optional<float> tank_rating;
    std::optional<std::uint32_t> tank_level;
    std::optional<std::string> tank_short;
    bool is_author = false;
    std::optional<std::uint32_t> platoon_id;
    std::vector<std::uint32_t> platoon_mate_ids;
    std::optional<std::uint32_t> gun_marks;
    // earlier battles of the history with this player
    std::optional<std::uint32_t> met_before;

    friend bool operator==(const PlayerRow&, const PlayerRow&) = default;
};

using PlayerRows = std::vector<PlayerRow>;

// The low 32 bits of the number truncated toward zero to 64 bits. Values beyond the 64-bit range
// saturate instead of being undefined.
std::uint32_t low_32_bits(double number) noexcept;

// True when `text` parses to a JSON array; `rows` then holds one row per object element in file
// order. False leaves `rows` untouched.
bool parse_players_file(std::string_view text, PlayerRows& rows);

// The same for a document already parsed.
bool players_from_document(const minjson::Value& document, PlayerRows& rows);

} // namespace kestrova::overlay
