/*
 * Maps a byte to a publisher: 0 is Wargaming, any other value Lesta.
 */
#pragma once

#include <cstdint>

namespace kestrova::core {

enum class Publisher : std::uint8_t { Wargaming, Lesta };

inline Publisher publisher_from_byte(std::uint8_t b) {
    return b == 0 ? Publisher::Wargaming : Publisher::Lesta;
}

} // namespace kestrova::core
