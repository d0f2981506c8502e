// The walk through its window must give what the walk over the same bytes in memory gives. The
// byte after the magic, which the stream never interprets, picks how the input is read:
//   0       from memory in the walk's own request size, as a file of this size is read;
//   1..254  from memory in requests of 8 << (value % 9) bytes, from less than a packet's frame to
//           more than most inputs, so that the window slides and refills;
//   255     from a file of this process, opened by its path as the walk opens any file.
// Each input is decoded once: the first two hand out each packet's frame and bytes before decoding,
// and those must be the input's own bytes at that offset; the file walk decodes, and its entries
// are checked against the frames of the walk in memory.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <variant>
#include <vector>

#include <kestrova/replay/reader.h>

#include "io/byte_sources.h"
#include "stream/packet_walk.h"

namespace {

using kestrova::replay::WalkEntry;

constexpr std::size_t kModeOffset = 4;
constexpr std::uint8_t kFromFile = 255;

bool same_clock(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The payload kinds a packet of this type may decode to; one that does not decode is unknown.
bool kind_fits(std::uint32_t packet_type, const kestrova::replay::Payload& payload) {
    if (const auto* unknown = std::get_if<kestrova::replay::UnknownPayload>(&payload)) {
        return unknown->packet_type == packet_type;
    }
    return (packet_type == 0 && payload.index() == 0) || (packet_type == 8 && payload.index() == 1);
}

class Compare final : public kestrova::replay::FrameSink {
public:
    Compare(std::span<const std::uint8_t> input, const std::vector<WalkEntry>& expected)
        : input_(input), expected_(expected) {}
    void add(const kestrova::replay::PacketFrame& frame, std::span<const std::uint8_t> payload,
             std::uint64_t offset) override {
        if (next_ == expected_.size() || !same_clock(frame.clock, expected_[next_].clock) ||
            !kind_fits(frame.packet_type, expected_[next_].payload) ||
            payload.size() != frame.payload_length || offset > input_.size() ||
            input_.size() - offset < payload.size() ||
            (!payload.empty() && std::memcmp(payload.data(), input_.data() + offset, payload.size()) != 0) ||
            (next_ != 0 && offset != end_ + kestrova::replay::kPacketFrameSize)) {
            __builtin_trap();
        }
        ++next_;
        end_ = offset + payload.size(); // the next packet's frame starts here
    }
    bool all_seen() const { return next_ == expected_.size(); }

private:
    std::span<const std::uint8_t> input_;
    const std::vector<WalkEntry>& expected_;
    std::size_t next_ = 0;
    std::uint64_t end_ = 0;
};

// The frames of the walk over `input` in memory, without decoding them.
class Frames final : public kestrova::replay::FrameSink {
public:
    void add(const kestrova::replay::PacketFrame& frame, std::span<const std::uint8_t>,
             std::uint64_t) override {
        list.push_back(frame);
    }
    std::vector<kestrova::replay::PacketFrame> list;
};

void walk_from_file(std::span<const std::uint8_t> input) {
    // One in-memory file per process, rewritten for each input: a file on disk would cost its
    // file system's work at every input.
    static const struct Scratch {
        int fd = ::memfd_create("kestrova-fuzz-walk", MFD_CLOEXEC);
        std::filesystem::path path = "/proc/self/fd/" + std::to_string(fd);
    } scratch;
    if (scratch.fd < 0 || ::ftruncate(scratch.fd, static_cast<off_t>(input.size())) != 0 ||
        ::pwrite(scratch.fd, input.data(), input.size(), 0) != static_cast<ssize_t>(input.size())) {
        __builtin_trap(); // the harness itself failed: no input would be walked from a file
    }
    auto walked = kestrova::replay::walk_packets(scratch.path);
    Frames expected;
    auto framed = kestrova::replay::walk_frames(input, expected);
    if (walked.has_value() != framed.has_value() || (!walked && walked.error() != framed.error()) ||
        (walked && walked->size() != expected.list.size())) {
        __builtin_trap();
    }
    for (std::size_t i = 0; walked && i < walked->size(); ++i) {
        const auto& entry = (*walked)[i];
        const auto& frame = expected.list[i];
        if (!kind_fits(frame.packet_type, entry.payload) || !same_clock(entry.clock, frame.clock)) {
            __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const std::uint8_t mode = size > kModeOffset ? data[kModeOffset] : 0;
    if (mode == kFromFile) {
        walk_from_file(input);
        return 0;
    }
    const auto from_memory = kestrova::replay::walk_packets(input);
    static const std::vector<WalkEntry> none;
    Compare compare(input, from_memory ? *from_memory : none);
    kestrova::replay::SpanByteSource source(input);
    const std::size_t request = mode == 0 ? kestrova::replay::kWalkRequestSize : std::size_t{8} << (mode % 9);
    auto walked = kestrova::replay::walk_frames(source, request, compare);
    if (walked.has_value() != from_memory.has_value() || (!walked && walked.error() != from_memory.error()) ||
        !compare.all_seen()) {
        __builtin_trap();
    }
    return 0;
}
