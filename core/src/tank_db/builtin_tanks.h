#pragma once

#include <cstdint>
#include <span>

#include "publisher.h"

namespace kestrova::core {

// One vehicle of a list built into the program from data/ (sources generated at build time).
struct BuiltinTank {
    std::uint16_t id;
    std::uint8_t level;
    const char* short_name;
};

std::span<const BuiltinTank> builtin_wargaming_tanks() noexcept;
std::span<const BuiltinTank> builtin_lesta_tanks() noexcept;

inline std::span<const BuiltinTank> builtin_tanks(Publisher publisher) noexcept {
    return publisher == Publisher::Lesta ? builtin_lesta_tanks() : builtin_wargaming_tanks();
}

} // namespace kestrova::core
