#pragma once

#include <cstdint>
#include <span>

#include "bytes/byte_cursor.h"

// The byte layout that both reading modes share: the stream header and the packet frame.
namespace kestrova::replay {

// magic (4), 8 bytes not interpreted; then two length-prefixed texts and one byte not interpreted
inline constexpr std::size_t kMagicSize = 4;
inline constexpr std::size_t kSkippedAfterMagic = 8;
inline constexpr std::size_t kSkippedAfterHeaderTexts = 1;

inline constexpr std::size_t kPacketFrameSize = 12;

struct PacketFrame {
    std::uint32_t payload_length = 0;
    std::uint32_t packet_type = 0;
    float clock = 0;
};

inline PacketFrame decode_packet_frame(std::span<const std::uint8_t, kPacketFrameSize> bytes) {
    return {load_le<std::uint32_t>(bytes.data()), load_le<std::uint32_t>(bytes.data() + 4),
            std::bit_cast<float>(load_le<std::uint32_t>(bytes.data() + 8))};
}

} // namespace kestrova::replay
