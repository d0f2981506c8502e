/*
 * Turns the JSON text of a players file into rows. parse_players_file parses the text and hands
 * the document to players_from_document, which builds one row per object through row_of. The small
 * readers treat a missing key and a value of the wrong type alike, so a bad field costs that field
 * and not the row.
 */
#include "overlay/player_row.h"

#include <cmath>
#include <limits>

#include "json/minjson.h"
#include "overlay/columns.h"

namespace kestrova::overlay {
namespace {

const minjson::Value* member(const minjson::Value& object, std::string_view key, minjson::Value::Type type) {
    const minjson::Value* value = object.find(key);
    return value != nullptr && value->type() == type ? value : nullptr;
}

std::optional<double> number_of(const minjson::Value& object, std::string_view key) {
    const minjson::Value* value = member(object, key, minjson::Value::Type::number);
    return value != nullptr ? std::optional(value->as_number()) : std::nullopt;
}

std::optional<std::uint32_t> integer_of(const minjson::Value& object, std::string_view key) {
    const std::optional<double> number = number_of(object, key);
    return number ? std::optional(low_32_bits(*number)) : std::nullopt;
}

std::optional<std::string> string_of(const minjson::Value& object, std::string_view key) {
    const minjson::Value* value = member(object, key, minjson::Value::Type::string);
    return value != nullptr ? std::optional(value->as_string()) : std::nullopt;
}

// A numeric nickname passes through low_32_bits, so 12.7 becomes "12" and -1 becomes "4294967295";
// with neither type the name is empty.
std::string nickname_of(const minjson::Value& object) {
    if (std::optional<std::string> text = string_of(object, "nickname")) {
        return std::move(*text);
    }
    // some exports carry numeric nicknames; show them as the unsigned number they were
    if (const std::optional<std::uint32_t> number = integer_of(object, "nickname")) {
        return std::to_string(*number);
    }
    return {};
}

PlayerRow row_of(const minjson::Value& object) {
    PlayerRow row;
    row.account_id = integer_of(object, "account_id").value_or(0);
    row.nickname = nickname_of(object);
    row.clan_tag = string_of(object, "clan_tag");
    if (const std::optional<std::uint32_t> team = integer_of(object, "team_number")) {
        // The cast brings negative numbers back: -1 was read as 4294967295 and becomes -1 again.
        row.team_number = static_cast<std::int32_t>(*team);
    }
    for (const ColumnSpec& spec : column_specs) {
        if (spec.is_text()) {
            continue;
        }
        // A column without a number in the file keeps the value PlayerRow starts with.
        if (const std::optional<double> number = number_of(object, spec.file_key)) {
            spec.store(row, *number);
        }
    }
    row.tank_level = integer_of(object, "tank_level");
    row.tank_short = string_of(object, "tank_short");
    if (const minjson::Value* author = member(object, "is_author", minjson::Value::Type::boolean)) {
        row.is_author = author->as_bool();
    }
    row.platoon_id = integer_of(object, "platoon_id");
    if (const minjson::Value* mates = member(object, "platoon_mate_ids", minjson::Value::Type::array)) {
        for (const minjson::Value& mate : mates->as_array()) {
            // Entries that are not numbers are dropped, so the list can be shorter than the array.
            if (mate.is_number()) {
                row.platoon_mate_ids.push_back(low_32_bits(mate.as_number()));
            }
        }
    }
    row.gun_marks = integer_of(object, "gunmarks");
    return row;
}

} // namespace

// Casting a double outside the target's range is undefined, so the value is first limited to 64
// bits, then cut towards zero and reduced modulo 2^32: 4294967297.5 gives 1. The upper test is >=
// because 2^63 itself does not fit, while -2^63 does.
std::uint32_t low_32_bits(double number) noexcept {
    constexpr double limit = 9223372036854775808.0; // 2^63
    std::int64_t whole = 0;
    if (std::isnan(number)) {
        whole = 0;
    } else if (number >= limit) {
        whole = std::numeric_limits<std::int64_t>::max();
    } else if (number < -limit) {
        whole = std::numeric_limits<std::int64_t>::min();
    } else {
        whole = static_cast<std::int64_t>(number);
    }
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole));
}

bool parse_players_file(std::string_view text, PlayerRows& rows) {
    const std::optional<minjson::Value> parsed = minjson::parse_json(text);
    return parsed && players_from_document(*parsed, rows);
}

// Rows are built aside and moved in at the end, so a document that is not an array leaves the
// caller's rows untouched. An empty array succeeds and empties them; elements that are not objects
// are skipped.
bool players_from_document(const minjson::Value& document, PlayerRows& rows) {
    if (!document.is_array()) {
        return false;
    }
    PlayerRows fresh;
    fresh.reserve(document.as_array().size());
    for (const minjson::Value& element : document.as_array()) {
        if (element.is_object()) {
            fresh.push_back(row_of(element));
        }
    }
    rows = std::move(fresh);
    return true;
}

} // namespace kestrova::overlay
