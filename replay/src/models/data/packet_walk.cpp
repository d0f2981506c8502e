#include <kestrova/replay/reader.h>

#include "models/data/read_only_file.h"
#include "models/data/stream_layout.h"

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

} // namespace

std::expected<std::vector<WalkEntry>, std::string> walk_packets(std::span<const std::uint8_t> bytes) {
    auto start = skip_header(bytes);
    if (!start) {
        return std::unexpected(start.error());
    }
    std::vector<WalkEntry> entries;
    for (std::size_t p = *start; bytes.size() - p >= kPacketFrameSize;) {
        const PacketFrame frame = decode_packet_frame(bytes.subspan(p).first<kPacketFrameSize>());
        const std::size_t body = p + kPacketFrameSize;
        // a live copy may end inside its last packet: every complete packet before the cut counts
        if (bytes.size() - body < frame.payload_length) {
            break;
        }
        auto payload = parse_payload(frame.packet_type, bytes.subspan(body, frame.payload_length));
        entries.push_back({frame.clock, payload ? std::move(*payload) : UnknownPayload{frame.packet_type}});
        p = body + frame.payload_length;
    }
    return entries;
}

std::expected<std::vector<WalkEntry>, std::string> walk_packets(const std::filesystem::path& path) {
    auto bytes = read_whole_file(path);
    if (!bytes) {
        return std::unexpected(bytes.error().message());
    }
    return walk_packets(*bytes);
}

} // namespace kestrova::replay
