// Feeds arbitrary bytes to the tank database parser and checks its result against a plain DOM parse.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "tank_db/tank_db_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto database = kestrova::core::parse_tank_database(text);
    if (!database) {
        return 0;
    }
    // what the strict reader accepts is JSON, an object, with at least as many keys as entries
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object() || document.size() < database->size()) {
        __builtin_trap();
    }
    if (document.size() != database->size()) {
        return 0; // ids spelled two ways ("7", "07"): the DOM cannot tell which came later
    }
    for (const auto& [key, value] : document.items()) {
        const auto id = static_cast<std::uint16_t>(std::stoul(key));
        const auto& entry = database->at(id);
        if (value.at("level").get<std::uint64_t>() != entry.level ||
            value.at("short").get<std::string>() != entry.short_name) {
            __builtin_trap();
        }
    }
    return 0;
}
