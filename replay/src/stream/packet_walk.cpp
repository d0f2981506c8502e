#include "stream/packet_walk.h"

#include <optional>

#include <kestrova/replay/reader.h>

#include "io/buffered_reader.h"
#include "io/byte_sources.h"
#include "io/read_only_file.h"
#include "stream/capacity_estimate.h"
#include "stream/stream_layout.h"

namespace kestrova::replay {

namespace {

constexpr const char* kInvalidMagicMessage = "invalid magic in data.wotreplay";
// the header with both its texts at their longest
constexpr std::size_t kLongestHeader =
    kMagicSize + kSkippedAfterMagic + 2 * (1 + 255) + kSkippedAfterHeaderTexts;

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

// The packets that lie wholly inside `bytes` from offset `p`, in order: `on_frame` gets each one's
// frame, its payload bytes and the offset after it. Returns where the first packet that is not all
// there starts: a live copy may end inside its last packet, and every complete packet before the
// cut counts.
template <class OnFrame>
std::size_t walk_complete_packets(std::span<const std::uint8_t> bytes, std::size_t p, OnFrame&& on_frame) {
    while (bytes.size() - p >= kPacketFrameSize) {
        const PacketFrame frame = decode_packet_frame(bytes.subspan(p).first<kPacketFrameSize>());
        const std::size_t body = p + kPacketFrameSize;
        if (bytes.size() - body < frame.payload_length) {
            break;
        }
        p = body + frame.payload_length;
        on_frame(frame, bytes.subspan(body, frame.payload_length), p);
    }
    return p;
}

// `on_frame` for the walk's entries: a payload that does not decode is a packet of unknown kind.
template <class OnEntry>
auto decoding(OnEntry& on_entry) {
    return [&on_entry](const PacketFrame& frame, std::span<const std::uint8_t> payload, auto end) {
        auto decoded = parse_payload(frame.packet_type, payload);
        on_entry(frame.clock, decoded ? std::move(*decoded) : Payload(UnknownPayload{frame.packet_type}),
                 end);
    };
}

// The walk over a file, through a window that slides along it, so that the file's bytes are never
// all in memory at once: reading them into the window while it is in the cache costs less than
// filling one buffer of the file's size.
template <class OnFrame>
std::expected<void, std::string> walk_source(ByteSource& source, std::size_t request_size,
                                             OnFrame&& on_frame) {
    BufferedReader in(source, BufferedReader::Blocks::kWindow, request_size);
    // the whole header, or as much of it as there is
    if (auto got = in.peek(kLongestHeader); !got && !in.at_clean_end()) {
        return std::unexpected(got.error().message());
    }
    auto start = skip_header(in.buffered());
    if (!start) {
        return std::unexpected(start.error());
    }
    in.consume(*start);
    while (true) {
        const auto bytes = in.buffered();
        const std::uint64_t base = in.offset();
        const std::size_t walked =
            walk_complete_packets(bytes, 0, [&](const PacketFrame& frame, auto payload, std::size_t end) {
                on_frame(frame, payload, base + end);
            });
        in.consume(walked);
        // the next packet is not all there yet: read on until it is, or until the file ends
        const auto rest = bytes.subspan(walked);
        std::size_t wanted = kPacketFrameSize;
        if (rest.size() >= kPacketFrameSize) {
            wanted += decode_packet_frame(rest.first<kPacketFrameSize>()).payload_length;
        }
        if (auto got = in.peek(wanted); !got) {
            if (in.at_clean_end()) {
                return {};
            }
            return std::unexpected(got.error().message());
        }
    }
}

// `walk` over the file's bytes as a source.
template <class Walk>
std::expected<void, std::string> with_file(const std::filesystem::path& path, Walk&& walk) {
    auto file = ReadOnlyFile::open(path);
    if (!file) {
        return std::unexpected(file.error().message());
    }
    FileByteSource source(*file);
    return walk(source);
}

} // namespace

std::expected<std::vector<WalkEntry>, std::string> walk_packets(std::span<const std::uint8_t> bytes) {
    auto start = skip_header(bytes);
    if (!start) {
        return std::unexpected(start.error());
    }
    std::vector<WalkEntry> entries;
    CapacityEstimate estimate(bytes.size());
    auto on_entry = [&](float clock, Payload&& payload, std::size_t end) {
        entries.emplace_back(clock, std::move(payload));
        estimate.update(entries, end);
    };
    walk_complete_packets(bytes, *start, decoding(on_entry));
    return entries;
}

std::expected<std::vector<WalkEntry>, std::string> walk_packets(const std::filesystem::path& path) {
    std::vector<WalkEntry> entries;
    auto walked = with_file(path, [&](ByteSource& source) {
        CapacityEstimate estimate(source.size_hint().value_or(0));
        auto on_entry = [&](float clock, Payload&& payload, std::uint64_t end) {
            entries.emplace_back(clock, std::move(payload));
            estimate.update(entries, end);
        };
        return walk_source(source, kWalkRequestSize, decoding(on_entry));
    });
    if (!walked) {
        return std::unexpected(std::move(walked.error()));
    }
    return entries;
}

std::expected<void, std::string> walk_packets(const std::filesystem::path& path, WalkSink& sink) {
    return with_file(path, [&](ByteSource& source) {
        auto on_entry = [&](float clock, Payload&& payload, std::uint64_t) {
            sink.add(WalkEntry{clock, std::move(payload)});
        };
        return walk_source(source, kWalkRequestSize, decoding(on_entry));
    });
}

std::expected<void, std::string> walk_frames(ByteSource& source, std::size_t request_size, FrameSink& sink) {
    return walk_source(source, request_size, [&](const PacketFrame& frame, auto payload, std::uint64_t end) {
        sink.add(frame, payload, end - payload.size());
    });
}

std::expected<void, std::string> walk_frames(std::span<const std::uint8_t> bytes, FrameSink& sink) {
    auto start = skip_header(bytes);
    if (!start) {
        return std::unexpected(start.error());
    }
    walk_complete_packets(bytes, *start, [&](const PacketFrame& frame, auto payload, std::size_t end) {
        sink.add(frame, payload, end - payload.size());
    });
    return {};
}

} // namespace kestrova::replay
