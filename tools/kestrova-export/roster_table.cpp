/*
 * Turns a players file's JSON into a plain text table for a terminal. The file is read whole and
 * parsed. Each record becomes a row of ready-made cells, and only when the rows are complete are
 * the columns measured and padded. Text from the records is escaped while its cell is built, so
 * the widths are measured on exactly what gets printed. Failures come back as a message in the
 * result, and no partial table is returned.
 */
#include "roster_table.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <vector>

#include "terminal_text.h"

namespace kestrova::tools {
namespace {

using nlohmann::json;

// The headings in format_roster_table and the cells in row_of must follow the same order. A list
// that is too short still compiles and leaves its last cells empty.
constexpr std::size_t column_count = 12;
using Row = std::array<std::string, column_count>;

std::string text_or_dash(const json& record, const char* key) {
    const auto it = record.find(key);
    if (it == record.end() || it->is_null()) {
        return "-";
    }
    if (it->is_string()) {
        return escape_for_terminal(it->get_ref<const std::string&>());
    }
    return escape_for_terminal(it->dump());
}

// Anything but a number, null included, gives a dash. With 2 decimals and "%", 53.456 becomes
// "53.46%".
std::string fixed(const json& value, int decimals, const char* suffix) {
    if (!value.is_number()) {
        return "-";
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f%s", decimals, value.get<double>(), suffix);
    return buffer;
}

// Falls back step by step: a dash without an id, "#" and the id (such as "#42") without a name,
// otherwise the name, with the level in brackets if the record has one.
std::string tank_text(const json& record) {
    const auto id = record.find("tank_id");
    if (id == record.end() || id->is_null()) {
        return "-";
    }
    // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict overlap for
    // `"literal" + std::string`, which prepends into the right-hand string.
    const auto name = record.find("tank_short");
    if (name == record.end() || !name->is_string()) {
        std::string text = "#";
        text += escape_for_terminal(id->dump());
        return text;
    }
    std::string text = escape_for_terminal(name->get_ref<const std::string&>());
    if (const auto level = record.find("tank_level"); level != record.end()) {
        text += " (";
        text += escape_for_terminal(level->dump());
        text += ')';
    }
    return text;
}

Row row_of(const json& record) {
    const bool author = record.value("is_author", false);
    return {text_or_dash(record, "team_number"),
            text_or_dash(record, "nickname") + (author ? " *" : ""),
            text_or_dash(record, "clan_tag"),
            tank_text(record),
            text_or_dash(record, "battles"),
            fixed(record.value("win_rate", json()), 2, "%"),
            fixed(record.value("avg_damage", json()), 0, ""),
            text_or_dash(record, "tank_battles"),
            fixed(record.value("tank_win_rate", json()), 2, "%"),
            fixed(record.value("tank_avg_damage", json()), 0, ""),
            text_or_dash(record, "met_before"),
            text_or_dash(record, "rating")};
}

} // namespace

std::expected<std::string, std::string> format_roster_table(std::string_view players_json) {
    // With exceptions turned off, malformed JSON yields a discarded value, which the next check
    // turns into an error.
    const json document = json::parse(players_json, nullptr, false);
    if (document.is_discarded() || !document.is_array()) {
        return std::unexpected("the players file is not a JSON array");
    }
    // The headings are row 0, so they count towards the column widths like any other row.
    std::vector<Row> rows{{"team", "nickname", "clan", "tank", "battles", "win rate", "avg damage",
                           "tank battles", "tank win rate", "tank damage", "met before", "rating"}};
    for (const json& record : document) {
        if (!record.is_object()) {
            return std::unexpected("the players file holds a value that is not a record");
        }
        rows.push_back(row_of(record));
    }
    std::array<std::size_t, column_count> widths{};
    for (const Row& row : rows) {
        for (std::size_t c = 0; c < column_count; ++c) {
            widths[c] = std::max(widths[c], display_width(row[c]));
        }
    }
    std::string out;
    for (const Row& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < column_count; ++c) {
            // numbers right-aligned, text left-aligned
            const bool numeric = c >= 4;
            // Cannot wrap below zero: the width is the maximum over these same cells.
            const std::string pad(widths[c] - display_width(row[c]), ' ');
            line += numeric ? pad + row[c] : row[c] + pad;
            line += c + 1 < column_count ? "  " : "";
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        out += line + "\n";
    }
    // The heading row is not counted, so two rows mean one player. An empty array gives the
    // headings and "0 players".
    out += std::to_string(rows.size() - 1) + (rows.size() == 2 ? " player\n" : " players\n");
    return out;
}

std::expected<std::string, std::string> roster_table_of_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::unexpected("cannot read the players file back");
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    return format_roster_table(text);
}

} // namespace kestrova::tools
