#pragma once

#include <cstdint>
#include <expected>

#include "bytes/byte_cursor.h"

namespace kestrova::replay {

// One byte below 0xFF is the length itself; 0xFF is followed by a 16-bit length and a zero byte.
std::expected<std::uint16_t, ReplayError> read_packed_length(ByteCursor& in);

} // namespace kestrova::replay
