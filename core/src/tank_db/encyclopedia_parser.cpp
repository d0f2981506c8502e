/*
 * Turns the service's vehicle answer into a tank database and a tank database into file text.
 * Malformed JSON yields nothing, while an answer without vehicle data still carries its header, so
 * an error can be classified.
 */
#include "tank_db/encyclopedia_parser.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace kestrova::core {

namespace {

using nlohmann::json;

// Keeps two cases apart: a missing key gives nothing, a value that is not a string gives an
// AnswerText without text.
std::optional<AnswerText> text_of(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return std::nullopt;
    }
    return AnswerText{it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt};
}

// The digit check rejects signs and spaces that stoul would accept, and five digits cannot
// overflow it: "65535" passes, "65536" does not.
std::optional<std::uint16_t> vehicle_id(std::string_view key) {
    if (key.empty() || key.size() > 5 ||
        !std::ranges::all_of(key, [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const unsigned long id = std::stoul(std::string(key));
    return id <= 0xFFFF ? std::optional(static_cast<std::uint16_t>(id)) : std::nullopt;
}

} // namespace

std::optional<EncyclopediaAnswer> parse_encyclopedia_answer(std::string_view body) {
    // With exceptions off, bad JSON becomes a discarded value, which fails the is_object test.
    const json document = json::parse(body, nullptr, false);
    if (!document.is_object()) {
        return std::nullopt;
    }
    EncyclopediaAnswer answer;
    answer.header.status = text_of(document, "status");
    if (const auto error = document.find("error"); error != document.end() && error->is_object()) {
        answer.header.error_code = text_of(*error, "code");
        answer.header.error_message = text_of(*error, "message");
    }
    const auto data = document.find("data");
    if (data == document.end() || !data->is_object()) {
        return answer;
    }
    for (const auto& [key, value] : data->items()) {
        const auto id = vehicle_id(key);
        if (!id || !value.is_object()) {
            continue;
        }
        const auto tier = value.find("tier");
        const auto name = value.find("name");
        // The range is tested at 64 bits before narrowing; otherwise a tier of 261 would be stored
        // as 5.
        if (tier == value.end() || !tier->is_number_unsigned() || tier->get<std::uint64_t>() > 0xFF ||
            name == value.end() || !name->is_string()) {
            continue;
        }
        answer.vehicles.insert_or_assign(
            *id,
            TankInfoOwned{static_cast<std::uint8_t>(tier->get<std::uint64_t>()), name->get<std::string>()});
    }
    return answer;
}

std::string tank_database_text(const TankDatabase& vehicles) {
    std::vector<std::uint16_t> ids;
    ids.reserve(vehicles.size());
    for (const auto& entry : vehicles) {
        ids.push_back(entry.first);
    }
    // Sorted so that equal databases give the same text, whatever order the container iterates in.
    std::ranges::sort(ids);
    std::string text = "{\n";
    for (const std::uint16_t id : ids) {
        const TankInfoOwned& tank = vehicles.at(id);
        json entry = json::object();
        entry["level"] = tank.level;
        entry["short"] = tank.short_name;
        // The opening "{\n" is two characters, so only the first entry goes without a comma. The
        // replace handler substitutes invalid UTF-8 in a name, where the default would throw.
        text += (text.size() > 2 ? ",\n  \"" : "  \"") + std::to_string(id) +
                "\": " + entry.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    text += "\n}\n";
    return text;
}

} // namespace kestrova::core
