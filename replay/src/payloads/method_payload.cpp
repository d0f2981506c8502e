/*
 * Decodes the payload of packet type 8, where the method id decides how much of the rest is read.
 * For the ids that carry a roster it goes on to a varint update kind, a packed length and that
 * many bytes for decode_update_arena. For other ids the remaining bytes are left unread and the id
 * is returned alone.
 */
#include "payloads/method_payload.h"

#include "bytes/byte_cursor.h"
#include "payloads/packed_length.h"
#include "payloads/update_arena.h"
#include "protobuf/wire_reader.h"

namespace kestrova::replay {

namespace {

constexpr std::size_t kMethodIdOffset = 4;
constexpr std::size_t kUpdateKindOffset = 12;

bool carries_arena_update(std::uint32_t method_id) {
    return method_id == 47 || method_id == 48 || method_id == 50;
}

} // namespace

std::expected<MethodPayload, ReplayError> decode_method_payload(std::span<const std::uint8_t> bytes) {
    ByteCursor in(bytes);
    MethodPayload out;
    if (auto skipped = in.skip(kMethodIdOffset); !skipped) {
        return std::unexpected(skipped.error());
    }
    auto method_id = in.u32();
    if (!method_id) {
        return std::unexpected(method_id.error());
    }
    out.method_id = *method_id;
    if (!carries_arena_update(out.method_id)) {
        return out;
    }
    // The id ends at offset 8, so this skips 12 - 8 = 4 bytes.
    if (auto skipped = in.skip(kUpdateKindOffset - in.position()); !skipped) {
        return std::unexpected(skipped.error());
    }
    // Yields the value and its byte count. It works on rest(), so the cursor has to be moved by
    // hand afterwards.
    auto update_kind = protobuf::decode_varint(in.rest(), in.position());
    if (!update_kind) {
        return std::unexpected(update_kind.error());
    }
    (void)in.skip(update_kind->second);
    auto arena_length = read_packed_length(in);
    if (!arena_length) {
        return std::unexpected(arena_length.error());
    }
    if (*arena_length > in.remaining()) {
        return out; // the roster is not complete in this packet: keep the method id alone
    }
    auto arena = decode_update_arena(*in.take(*arena_length));
    if (!arena) {
        return std::unexpected(arena.error());
    }
    // Set only after the roster has decoded, so a kind never appears without its arena_update.
    out.update_kind = update_kind->first;
    out.arena_update = std::move(*arena);
    return out;
}

} // namespace kestrova::replay
