/*
 * Decodes the payload of packet type 0 front to back with one ByteCursor: a skipped prefix, a
 * length-prefixed nickname, two numbers, and a pickle behind a packed length. The pickle bytes
 * pass through decode_pickle and then to_base_player_create, and the first step that fails ends
 * the decode with its error. Bytes after the pickle are not looked at.
 */
#include "payloads/create_payload.h"

#include <kestrova/text/utf8.h>

#include "bytes/byte_cursor.h"
#include "bytes/byte_string.h"
#include "payloads/base_player_create.h"
#include "payloads/packed_length.h"
#include "pickle/decoder.h"

namespace kestrova::replay {

using text::is_valid_utf8;

namespace {
constexpr std::size_t kSkippedPrefix = 10;
} // namespace

std::expected<CreatePayload, ReplayError> decode_create_payload(std::span<const std::uint8_t> bytes) {
    ByteCursor in(bytes);
    CreatePayload out;
    if (auto skipped = in.skip(kSkippedPrefix); !skipped) {
        return std::unexpected(skipped.error());
    }
    auto length = in.u8();
    if (!length) {
        return std::unexpected(length.error());
    }
    auto nickname = in.take(*length);
    if (!nickname) {
        return std::unexpected(nickname.error());
    }
    // Checked before the copy, so that out.nickname holds valid UTF-8; the error carries the raw
    // bytes.
    if (!is_valid_utf8(*nickname)) {
        return std::unexpected(ReplayError{Utf8Error{{nickname->begin(), nickname->end()}}});
    }
    out.nickname = to_string(*nickname);

    // the two numbers and the first byte of the packed length are checked as one block
    if (in.remaining() < 13) {
        return std::unexpected(ReplayError::short_read());
    }
    // 13 is 8 + 4 + 1; having that many bytes left is what allows both reads to be dereferenced
    // unchecked.
    out.value64 = *in.u64();
    out.value32 = *in.u32();
    auto pickle_length = read_packed_length(in);
    if (!pickle_length) {
        return std::unexpected(pickle_length.error());
    }
    auto pickled = in.take(*pickle_length);
    if (!pickled) {
        return std::unexpected(pickled.error());
    }
    auto document = pickle::decode_pickle(*pickled);
    if (!document) {
        return std::unexpected(document.error());
    }
    auto record = to_base_player_create(*document);
    if (!record) {
        return std::unexpected(record.error());
    }
    out.base_player_create = std::move(*record);
    return out;
}

} // namespace kestrova::replay
