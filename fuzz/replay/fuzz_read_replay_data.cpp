// The strict read over bytes, checked against the walk's framing: a stream that reads strictly has
// exactly the packets of the tolerant walk, each with the walk's clock and bytes, and decoded as
// its type says. The walk's own decoding of the same bytes is left to its own fuzzer.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include <kestrova/replay/reader.h>

#include "stream/packet_walk.h"

namespace {

class Compare final : public kestrova::replay::FrameSink {
public:
    explicit Compare(const std::vector<kestrova::replay::Packet>& packets) : packets_(packets) {}
    void add(const kestrova::replay::PacketFrame& frame, std::span<const std::uint8_t> payload,
             std::uint64_t) override {
        if (next_ == packets_.size()) {
            __builtin_trap();
        }
        const auto& packet = packets_[next_++];
        const auto* unknown = std::get_if<kestrova::replay::UnknownPayload>(&packet.payload);
        const bool kind_fits = unknown ? unknown->packet_type == frame.packet_type &&
                                             frame.packet_type != 0 && frame.packet_type != 8
                                       : packet.payload.index() == (frame.packet_type == 0 ? 0u : 1u) &&
                                             (frame.packet_type == 0 || frame.packet_type == 8);
        if (!kind_fits ||
            std::bit_cast<std::uint32_t>(packet.clock) != std::bit_cast<std::uint32_t>(frame.clock) ||
            !std::ranges::equal(std::span<const std::uint8_t>(packet.payload_bytes), payload)) {
            __builtin_trap();
        }
    }
    bool all_seen() const { return next_ == packets_.size(); }

private:
    const std::vector<kestrova::replay::Packet>& packets_;
    std::size_t next_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto strict = kestrova::replay::read_replay_data(bytes);
    if (!strict) {
        (void)strict.error().message();
        return 0;
    }
    Compare compare(strict->packets);
    if (!kestrova::replay::walk_frames(bytes, compare) || !compare.all_seen()) {
        __builtin_trap();
    }
    return 0;
}
