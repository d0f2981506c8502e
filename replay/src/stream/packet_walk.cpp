#include <optional>

#include <kestrova/replay/reader.h>

#include "io/read_only_file.h"
#include "stream/capacity_estimate.h"
#include "stream/stream_layout.h"

namespace kestrova::replay {

namespace {

constexpr const char* kInvalidMagicMessage = "invalid magic in data.wotreplay";

// Offset of the first packet, after the header; the header's texts are not checked here.
std::expected<std::size_t, std::string> skip_header(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kMagicSize) {
        return std::unexpected(kShortReadMessage);
    }
    if (load_le<std::uint32_t>(bytes.data()) != kReplayMagic) {
        return std::unexpected(kInvalidMagicMessage);
    }
    std::size_t p = kMagicSize + kSkippedAfterMagic;
    // each header text is a length byte and that many bytes
    for (int text = 0; text < 2; ++text) {
        if (bytes.size() <= p || bytes.size() - p - 1 < bytes[p]) {
            return std::unexpected(kShortReadMessage);
        }
        p += 1 + bytes[p];
    }
    if (bytes.size() - p < kSkippedAfterHeaderTexts) {
        return std::unexpected(kShortReadMessage);
    }
    return p + kSkippedAfterHeaderTexts;
}

// The tolerant walk, fed with a buffer that may grow at its end between calls.
class PacketWalk {
public:
    explicit PacketWalk(std::uint64_t expected_size) : estimate_(expected_size) {}

    // Walks on over the packets that now lie wholly inside `bytes`; a live copy may end inside its
    // last packet, and every complete packet before the cut counts.
    void advance(std::span<const std::uint8_t> bytes) {
        if (!next_) {
            auto start = skip_header(bytes);
            if (!start) {
                return; // perhaps the header is not all there yet
            }
            next_ = *start;
        }
        std::size_t p = *next_;
        while (bytes.size() - p >= kPacketFrameSize) {
            const PacketFrame frame = decode_packet_frame(bytes.subspan(p).first<kPacketFrameSize>());
            const std::size_t body = p + kPacketFrameSize;
            if (bytes.size() - body < frame.payload_length) {
                break;
            }
            auto decoded = parse_payload(frame.packet_type, bytes.subspan(body, frame.payload_length));
            auto& entry = entries_.emplace_back(frame.clock, UnknownPayload{frame.packet_type});
            if (decoded) {
                entry.payload = std::move(*decoded);
            }
            p = body + frame.payload_length;
            estimate_.update(entries_, p);
        }
        next_ = p;
    }

    std::expected<std::vector<WalkEntry>, std::string> finish(std::span<const std::uint8_t> bytes) && {
        advance(bytes);
        if (!next_) {
            return std::unexpected(skip_header(bytes).error());
        }
        return std::move(entries_);
    }

private:
    std::optional<std::size_t> next_; // where the next packet starts, once the header is complete
    std::vector<WalkEntry> entries_;
    CapacityEstimate estimate_;
};

} // namespace

std::expected<std::vector<WalkEntry>, std::string> walk_packets(std::span<const std::uint8_t> bytes) {
    return PacketWalk(bytes.size()).finish(bytes);
}

std::expected<std::vector<WalkEntry>, std::string> walk_packets(const std::filesystem::path& path) {
    // the file is walked chunk by chunk as it is read, while each chunk is still in the cache
    std::optional<PacketWalk> walk;
    auto file =
        WholeFileReader::read(path, [&](std::span<const std::uint8_t> bytes, std::uint64_t expected_size) {
            if (!walk) {
                walk.emplace(expected_size);
            }
            walk->advance(bytes);
        });
    if (!file) {
        return std::unexpected(file.error().message());
    }
    if (!walk) {
        walk.emplace(0);
    }
    return std::move(*walk).finish(file->bytes());
}

} // namespace kestrova::replay
