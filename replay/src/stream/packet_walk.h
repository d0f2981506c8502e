#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include <kestrova/replay/reader.h>

#include "stream/stream_layout.h"

namespace kestrova::replay {

// the walk reads a file in requests of this size, each into a window that stays in the cache
inline constexpr std::size_t kWalkRequestSize = 256 * 1024;
// A larger file is walked in place through views of it of this size, one after another (or of one
// packet, where that is longer), so that the walk holds about this much of it in memory at a time.
inline constexpr std::size_t kWalkViewSize = 8 * 1024 * 1024;

// Takes the packets of the walk before their payloads are decoded.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    // `payload` is valid during the call only; `payload_offset` is where it starts in the stream.
    virtual void add(const PacketFrame& frame, std::span<const std::uint8_t> payload,
                     std::uint64_t payload_offset) = 0;
};

// The walk's framing and buffering without the decoding: the packets that the walk of the same
// bytes would give, in order, each as its frame and its bytes. Reading a source, it asks for
// `request_size` bytes at a time, so a check can make the window slide over a short input.
std::expected<void, std::string> walk_frames(ByteSource& source, std::size_t request_size, FrameSink& sink);
std::expected<void, std::string> walk_frames(std::span<const std::uint8_t> bytes, FrameSink& sink);

} // namespace kestrova::replay
