#include "stream/packet_walk.h"

#include <algorithm>
#include <array>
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

// Whether a walk asks for the bytes ahead of it before it gets there. A walk finds each packet only
// from the frame before it, so over bytes that are not in the cache yet (a mapped file) it would
// wait for memory at almost every packet; asking early for what follows makes that one sequential
// read. A window that was just filled is in the cache already.
enum class ReadAhead { kNo, kYes };

// how far ahead of the walk, in bytes, its bytes are asked for
constexpr std::size_t kReadAheadDistance = 16 * 1024;
constexpr std::size_t kCacheLine = 64;

// The packets that lie wholly inside `bytes` from offset `p`, in order: `on_frame` gets each one's
// frame, its payload bytes and the offset after it. Returns where the first packet that is not all
// there starts: a live copy may end inside its last packet, and every complete packet before the
// cut counts.
template <ReadAhead kReadAhead = ReadAhead::kYes, class OnFrame>
std::size_t walk_complete_packets(std::span<const std::uint8_t> bytes, std::size_t p, OnFrame&& on_frame) {
    std::size_t asked = p;
    while (bytes.size() - p >= kPacketFrameSize) {
        if constexpr (kReadAhead == ReadAhead::kYes) {
            for (const std::size_t until = std::min(bytes.size(), p + kReadAheadDistance); asked < until;
                 asked += kCacheLine) {
                __builtin_prefetch(bytes.data() + asked);
            }
        }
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

// The bytes the packet at the start of `rest` takes, frame and payload, as far as `rest` tells: at
// least a frame.
std::uint64_t next_packet_size(std::span<const std::uint8_t> rest) {
    std::uint64_t size = kPacketFrameSize;
    if (rest.size() >= kPacketFrameSize) {
        size += decode_packet_frame(rest.first<kPacketFrameSize>()).payload_length;
    }
    return size;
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

// The packets from `in` on to the end of its source, through a window that slides along it, so that
// the bytes are never all in memory at once: reading them into the window while it is in the cache
// costs less than filling one buffer of the file's size. `base` is the stream offset of in's first
// byte.
template <class OnFrame>
std::expected<void, std::string> walk_buffered(BufferedReader& in, std::uint64_t base, OnFrame&& on_frame) {
    while (true) {
        const auto bytes = in.buffered();
        const std::uint64_t at = base + in.offset();
        const std::size_t walked = walk_complete_packets<ReadAhead::kNo>(
            bytes, 0, [&](const PacketFrame& frame, auto payload, std::size_t end) {
                on_frame(frame, payload, at + end);
            });
        in.consume(walked);
        // the next packet is not all there yet: read on until it is, or until the file ends
        if (auto got = in.peek(next_packet_size(bytes.subspan(walked))); !got) {
            if (in.at_clean_end()) {
                return {};
            }
            return std::unexpected(got.error().message());
        }
    }
}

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
    return walk_buffered(in, 0, on_frame);
}

// Views start at multiples of this: a multiple of every system's mapping granularity, and where
// Linux can map the page cache's large folios whole, which saves the walk a page-table miss on
// every page.
constexpr std::uint64_t kViewAlignment = 2 * 1024 * 1024;
// a view starts less than this before the walk's position, and must reach past it
static_assert(kWalkViewSize > kViewAlignment);

// The packets of the file's first `size` bytes from offset `at`, through one mapped view after
// another, each of kWalkViewSize bytes or of one packet that is longer. Returns the offset of the
// first packet that is not all there; or, when the system maps no view, of the first one not
// walked.
template <class OnFrame>
std::uint64_t walk_views(const ReadOnlyFile& file, std::uint64_t size, std::uint64_t at, OnFrame&& on_frame) {
    std::uint64_t wanted = 0; // of the view, from its start: at least the next packet
    while (true) {
        const std::uint64_t base = at - at % kViewAlignment;
        const auto view = MappedView::map(file, base, std::min(size - base, std::max(kWalkViewSize, wanted)));
        if (!view) {
            return at;
        }
        const auto bytes = view->bytes();
        const std::size_t end =
            walk_complete_packets(bytes, static_cast<std::size_t>(at - base),
                                  [&](const PacketFrame& frame, auto payload, std::size_t after) {
                                      on_frame(frame, payload, base + after);
                                  });
        at = base + end;
        if (base + bytes.size() == size) {
            return at; // the next packet is cut, or there is none
        }
        const std::uint64_t packet = next_packet_size(bytes.subspan(end));
        if (packet > size - at) {
            return at; // cut
        }
        wanted = at % kViewAlignment + packet;
    }
}

// The walk over a file; `on_open` first gets the size the file has when it is opened.
//
// A file of more than one request is walked in place where the system maps it (Windows; see
// MappedView), through views of it mapped one after another:
// the walk then reads little more than each packet's frame and the first bytes of the payloads it
// decodes, where a read copies every byte. What lies past the last whole view (a cut last packet, or
// what a writer appended since the file was opened) is read on through the window, so the walk still
// goes to the file's end.
template <class OnOpen, class OnFrame>
std::expected<void, std::string> walk_file(const std::filesystem::path& path, OnOpen&& on_open,
                                           OnFrame&& on_frame) {
    auto file = ReadOnlyFile::open(path);
    if (!file) {
        return std::unexpected(file.error().message());
    }
    const std::uint64_t size = file->size().value_or(0);
    on_open(size);
    if (size <= kWalkRequestSize) {
        FileByteSource source(*file);
        auto walked = walk_source(source, kWalkRequestSize, on_frame);
        if (!walked && size == 0) {
            // "a short read" would send the reader looking for a cut where there is nothing at all
            return std::unexpected("the file is empty");
        }
        return walked;
    }
    std::array<std::uint8_t, kLongestHeader> header{};
    if (auto got = file->read_at(0, header); !got) {
        return std::unexpected(got.error().message());
    }
    auto start = skip_header(header);
    if (!start) {
        return std::unexpected(start.error());
    }
    const std::uint64_t at = walk_views(*file, size, *start, on_frame);
    if (auto moved = file->seek(at); !moved) {
        return std::unexpected(moved.error().message());
    }
    FileByteSource source(*file, at);
    BufferedReader in(source, BufferedReader::Blocks::kWindow, kWalkRequestSize);
    return walk_buffered(in, at, on_frame);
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
    std::optional<CapacityEstimate> estimate;
    auto on_entry = [&](float clock, Payload&& payload, std::uint64_t end) {
        entries.emplace_back(clock, std::move(payload));
        estimate->update(entries, end);
    };
    auto walked = walk_file(
        path, [&](std::uint64_t size) { estimate.emplace(size); }, decoding(on_entry));
    if (!walked) {
        return std::unexpected(std::move(walked.error()));
    }
    return entries;
}

std::expected<void, std::string> walk_packets(const std::filesystem::path& path, WalkSink& sink) {
    auto on_entry = [&](float clock, Payload&& payload, std::uint64_t) {
        sink.add(WalkEntry{clock, std::move(payload)});
    };
    return walk_file(
        path, [](std::uint64_t) {}, decoding(on_entry));
}

namespace {

// `on_frame` for a frame sink, which takes where each payload starts rather than where it ends
auto to_frame_sink(FrameSink& sink) {
    return [&sink](const PacketFrame& frame, std::span<const std::uint8_t> payload, std::uint64_t end) {
        sink.add(frame, payload, end - payload.size());
    };
}

} // namespace

std::expected<void, std::string> walk_frames(ByteSource& source, std::size_t request_size, FrameSink& sink) {
    return walk_source(source, request_size, to_frame_sink(sink));
}

std::expected<void, std::string> walk_frames(std::span<const std::uint8_t> bytes, FrameSink& sink) {
    auto start = skip_header(bytes);
    if (!start) {
        return std::unexpected(start.error());
    }
    walk_complete_packets(bytes, *start, to_frame_sink(sink));
    return {};
}

} // namespace kestrova::replay
