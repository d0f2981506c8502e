#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kestrova::core {

// One vehicle of a list built into the program from data/ (sources generated at build time).
struct BuiltinTank {
    std::uint16_t id;
    std::uint8_t level;
    const char* short_name;
};

// The list built in from data/<list_file> ("tanks_wargaming.json"); empty when there is none.
std::span<const BuiltinTank> builtin_tanks(std::string_view list_file) noexcept;

} // namespace kestrova::core
