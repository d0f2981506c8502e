/*
 * Picks the decoder for a packet by its type number and passes on its payload or error as the
 * common Payload result. A type without a decoder is a success that carries just the type number,
 * not an error.
 */
#include <kestrova/replay/reader.h>

#include "payloads/create_payload.h"
#include "payloads/method_payload.h"

namespace kestrova::replay {

namespace {
constexpr std::uint32_t kCreatePacket = 0;
constexpr std::uint32_t kMethodPacket = 8;
} // namespace

std::expected<Payload, ReplayError> parse_payload(std::uint32_t packet_type,
                                                  std::span<const std::uint8_t> bytes) {
    switch (packet_type) {
    case kCreatePacket:
        return decode_create_payload(bytes);
    case kMethodPacket:
        return decode_method_payload(bytes);
    default:
        return UnknownPayload{packet_type}; // other packets are never looked into
    }
}

} // namespace kestrova::replay
