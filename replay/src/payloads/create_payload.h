#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include <kestrova/replay/error.h>
#include <kestrova/replay/payload.h>

namespace kestrova::replay {

// Packet type 0: the recording author's nickname and the pickled BasePlayerCreate record.
std::expected<CreatePayload, ReplayError> decode_create_payload(std::span<const std::uint8_t> bytes);

} // namespace kestrova::replay
