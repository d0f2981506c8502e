#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include <kestrova/replay/error.h>
#include <kestrova/replay/payload.h>

namespace kestrova::replay {

// The UpdateArena message of methods 47, 48 and 50, in Protocol Buffers wire format.
std::expected<UpdateArena, ReplayError> decode_update_arena(std::span<const std::uint8_t> bytes);

} // namespace kestrova::replay
