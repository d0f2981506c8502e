#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include <kestrova/replay/error.h>
#include <kestrova/replay/payload.h>

namespace kestrova::replay {

// Packet type 8: a numbered method call; methods 47, 48 and 50 carry an UpdateArena roster.
std::expected<MethodPayload, ReplayError> decode_method_payload(std::span<const std::uint8_t> bytes);

} // namespace kestrova::replay
