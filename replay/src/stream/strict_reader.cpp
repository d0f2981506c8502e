#include <array>

#include <kestrova/replay/reader.h>
#include <kestrova/text/utf8.h>

#include "bytes/byte_string.h"
#include "io/buffered_reader.h"
#include "io/byte_sources.h"
#include "stream/capacity_estimate.h"
#include "stream/stream_layout.h"

namespace kestrova::replay {

using text::is_valid_utf8;

namespace {

template <std::size_t N>
std::expected<std::array<std::uint8_t, N>, ReplayError> read_array(BufferedReader& in) {
    std::array<std::uint8_t, N> bytes{};
    if (auto ok = in.read_exact(bytes); !ok) {
        return std::unexpected(ok.error());
    }
    return bytes;
}

std::expected<std::uint8_t, ReplayError> read_byte(BufferedReader& in) {
    auto byte = read_array<1>(in);
    if (!byte) {
        return std::unexpected(byte.error());
    }
    return (*byte)[0];
}

std::expected<std::string, ReplayError> read_header(BufferedReader& in) {
    auto magic = read_array<kMagicSize>(in);
    if (!magic) {
        return std::unexpected(magic.error());
    }
    if (const auto value = load_le<std::uint32_t>(magic->data()); value != kReplayMagic) {
        return std::unexpected(ReplayError{UnexpectedValueError{kReplayMagic, value}});
    }
    if (auto ok = in.skip(kSkippedAfterMagic); !ok) {
        return std::unexpected(ok.error());
    }
    auto first_length = read_byte(in);
    if (!first_length) {
        return std::unexpected(first_length.error());
    }
    if (auto ok = in.skip(*first_length); !ok) {
        return std::unexpected(ok.error());
    }
    auto text_length = read_byte(in);
    if (!text_length) {
        return std::unexpected(text_length.error());
    }
    std::vector<std::uint8_t> text;
    if (auto ok = in.read_owned(*text_length, text); !ok) {
        return std::unexpected(ok.error());
    }
    if (!is_valid_utf8(text)) {
        return std::unexpected(ReplayError{Utf8Error{std::move(text)}});
    }
    if (auto ok = in.skip(kSkippedAfterHeaderTexts); !ok) {
        return std::unexpected(ok.error());
    }
    return to_string(text);
}

// The strict read asks its source for this much at a time, whatever it keeps: an archive entry
// then inflates in the same steps, and fails at the same place, for every caller.
constexpr std::size_t kRequestSize = 64 * 1024;

// The packet loop of the strict read; `on_packet` gets each packet and the stream offset after it.
template <class OnPacket>
std::expected<void, ReplayError> read_packets(BufferedReader& in, OnPacket&& on_packet) {
    for (std::size_t index = 0;; ++index) {
        const std::uint64_t packet_offset = in.offset();
        // a stream may end anywhere in a length field: that is its end, not a fault; but a source
        // that fails there (an archive entry whose CRC or size is wrong) fails the whole read
        if (auto length_field = in.peek(4); !length_field) {
            if (in.at_clean_end()) {
                return {};
            }
            return std::unexpected(length_field.error());
        }
        auto frame_bytes = in.peek(kPacketFrameSize);
        if (!frame_bytes) {
            return std::unexpected(frame_bytes.error());
        }
        const PacketFrame frame = decode_packet_frame(frame_bytes->first<kPacketFrameSize>());
        in.consume(kPacketFrameSize);
        Packet packet;
        packet.clock = frame.clock;
        if (auto ok = in.read_payload(frame.payload_length, packet.payload_bytes); !ok) {
            return std::unexpected(ok.error());
        }
        auto payload = parse_payload(frame.packet_type, packet.payload_bytes);
        if (!payload) {
            return std::unexpected(ReplayError{PacketPayloadError{
                frame.packet_type, frame.clock,
                std::make_shared<const ReplayError>(std::move(payload.error())), index, packet_offset}});
        }
        packet.payload = std::move(*payload);
        on_packet(std::move(packet), in.offset());
    }
}

} // namespace

std::expected<ReplayData, ReplayError> read_replay_data(ByteSource& source) {
    CapacityEstimate estimate(source.size_hint().value_or(0));
    // every payload stays a slice of the blocks it was read into
    BufferedReader in(source, BufferedReader::Blocks::kWholeInput, kRequestSize);
    ReplayData data;
    auto header = read_header(in);
    if (!header) {
        return std::unexpected(header.error());
    }
    data.header_text = std::move(*header);
    auto read = read_packets(in, [&](Packet&& packet, std::uint64_t offset) {
        data.packets.push_back(std::move(packet));
        estimate.update(data.packets, offset);
    });
    if (!read) {
        return std::unexpected(read.error());
    }
    return data;
}

std::expected<void, ReplayError> read_replay_data(ByteSource& source, PacketSink& sink) {
    BufferedReader in(source, BufferedReader::Blocks::kWindow, kRequestSize);
    auto header = read_header(in);
    if (!header) {
        return std::unexpected(header.error());
    }
    sink.start(std::move(*header));
    return read_packets(in, [&](Packet&& packet, std::uint64_t) { sink.add(std::move(packet)); });
}

std::expected<ReplayData, ReplayError> read_replay_data(std::span<const std::uint8_t> bytes) {
    SpanByteSource source(bytes);
    return read_replay_data(source);
}

} // namespace kestrova::replay
