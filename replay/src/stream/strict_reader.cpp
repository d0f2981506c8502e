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

} // namespace

std::expected<ReplayData, ReplayError> read_replay_data(ByteSource& source) {
    CapacityEstimate estimate(source.size_hint().value_or(0));
    BufferedReader in(source);
    ReplayData data;
    auto header = read_header(in);
    if (!header) {
        return std::unexpected(header.error());
    }
    data.header_text = std::move(*header);

    std::array<std::uint8_t, kPacketFrameSize> frame_bytes{};
    while (true) {
        const std::uint64_t packet_offset = in.offset();
        // a stream may end anywhere in a length field: that is its end, not a fault; but a source
        // that fails there (an archive entry whose CRC or size is wrong) fails the whole read
        if (auto ok = in.read_exact(std::span(frame_bytes).first<4>()); !ok) {
            if (in.at_clean_end()) {
                break;
            }
            return std::unexpected(ok.error());
        }
        if (auto ok = in.read_exact(std::span(frame_bytes).subspan<4>()); !ok) {
            return std::unexpected(ok.error());
        }
        const PacketFrame frame = decode_packet_frame(frame_bytes);
        // built in place: a failure below ends the read, so a half-filled last entry is never seen
        Packet& packet = data.packets.emplace_back();
        packet.clock = frame.clock;
        if (auto ok = in.read_payload(frame.payload_length, packet.payload_bytes); !ok) {
            return std::unexpected(ok.error());
        }
        auto payload = parse_payload(frame.packet_type, packet.payload_bytes);
        if (!payload) {
            return std::unexpected(ReplayError{
                PacketPayloadError{frame.packet_type, frame.clock,
                                   std::make_shared<const ReplayError>(std::move(payload.error())),
                                   data.packets.size() - 1, packet_offset}});
        }
        packet.payload = std::move(*payload);
        estimate.update(data.packets, in.offset());
    }
    return data;
}

std::expected<ReplayData, ReplayError> read_replay_data(std::span<const std::uint8_t> bytes) {
    SpanByteSource source(bytes);
    return read_replay_data(source);
}

} // namespace kestrova::replay
