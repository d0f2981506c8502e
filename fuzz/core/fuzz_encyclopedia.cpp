// Feeds arbitrary bytes to the encyclopedia answer parser; what it keeps must survive the cache file's
// round trip through the tank database reader unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tank_db/encyclopedia_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto answer = kestrova::core::parse_encyclopedia_answer(text);
    if (!answer) {
        return 0;
    }
    const auto cached =
        kestrova::core::parse_tank_database(kestrova::core::tank_database_text(answer->vehicles));
    if (!cached || cached->size() != answer->vehicles.size()) {
        __builtin_trap();
    }
    for (const auto& [id, tank] : answer->vehicles) {
        const auto it = cached->find(id);
        if (it == cached->end() || it->second.level != tank.level ||
            it->second.short_name != tank.short_name) {
            __builtin_trap();
        }
    }
    return 0;
}
