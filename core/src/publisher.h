#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrova::core {

// The publisher byte of core.h: a publisher's position in the table of config/publishers.h.
enum class Publisher : std::uint8_t { Wargaming, Lesta };

inline constexpr std::size_t publisher_count = 2;

// A byte past the table is Lesta: the entry points have always read anything but 0 so.
inline Publisher publisher_from_byte(std::uint8_t b) {
    return b < publisher_count ? static_cast<Publisher>(b) : Publisher::Lesta;
}

// The tank database selector of core_set_tank_db_realm: 1 is Lesta, anything else Wargaming.
inline Publisher publisher_from_realm(std::uint8_t realm) {
    return realm == 1 ? Publisher::Lesta : Publisher::Wargaming;
}

} // namespace kestrova::core
