/*
 * Decodes a Protocol Buffers message tree: arena, players list, player, gun marks. Each level
 * calls for_each_field with a lambda that looks at the field number; a nested message is sliced
 * out with read_bytes and passed to the decoder one level down with its own base offset and depth.
 * A lambda answers true when it consumed the value, false when for_each_field must skip it, or an
 * error that ends the whole decode. Targets are filled in place through references, and a failed
 * decode returns only the error, so half-filled objects do not get out.
 */
#include "payloads/update_arena.h"

#include <kestrova/text/utf8.h>

#include "bytes/byte_string.h"
#include "protobuf/wire_reader.h"

namespace kestrova::replay {

using text::is_valid_utf8;
namespace {

using protobuf::Tag;
using protobuf::WireReader;
using protobuf::WireType;
using Step = std::expected<void, ReplayError>;

// Runs `on_field` for every field of one message; fields it does not claim are skipped. A known
// field decodes into the object that already holds earlier occurrences, which gives the wire
// format's rules for free: scalars are replaced, messages merge, repeated fields append.
template <class OnField>
Step for_each_field(std::span<const std::uint8_t> bytes, std::size_t base, int depth, OnField on_field) {
    // Tested before a byte of the message is read. The arena is level 1, its players list 2, a
    // player 3 and gun marks 4.
    if (depth > protobuf::kMaxDepth) {
        return std::unexpected(
            protobuf::wire_error("nesting deeper than " + std::to_string(protobuf::kMaxDepth), base));
    }
    WireReader in(bytes, base);
    while (!in.at_end()) {
        // Taken before the tag is read, so an error about a field points at its tag.
        const std::size_t at = in.offset();
        auto tag = in.tag();
        if (!tag) {
            return std::unexpected(tag.error());
        }
        auto claimed = on_field(*tag, in, at);
        if (!claimed) {
            return std::unexpected(claimed.error());
        }
        // A lambda that answers false must not have read from `in`: skip has to start right after
        // the tag.
        if (!*claimed) {
            if (auto skipped = in.skip(*tag, depth); !skipped) {
                return skipped;
            }
        }
    }
    return {};
}

// A nested message decoded into its field: the field is claimed.
std::expected<bool, ReplayError> claimed(const Step& nested) {
    if (!nested) {
        return std::unexpected(nested.error());
    }
    return true;
}

// Called before the value is read, since the wire type decides how its bytes are laid out. A known
// field with another wire type is an error; it is not skipped like an unknown field.
std::expected<bool, ReplayError> expect_wire(Tag tag, WireType wire, std::size_t at) {
    if (tag.wire != wire) {
        return std::unexpected(
            protobuf::wire_error("wrong wire type for field " + std::to_string(tag.field), at));
    }
    return true;
}

// Writes `out` only on success. A varint of 4294967301 (2^32 + 5) is stored as 5.
std::expected<bool, ReplayError> read_u32(Tag tag, WireReader& in, std::size_t at, std::uint32_t& out) {
    if (auto ok = expect_wire(tag, WireType::varint, at); !ok) {
        return ok;
    }
    auto value = in.varint();
    if (!value) {
        return std::unexpected(value.error());
    }
    out = static_cast<std::uint32_t>(*value); // 32-bit fields keep the low 32 bits
    return true;
}

std::expected<bool, ReplayError> read_bytes(Tag tag, WireReader& in, std::size_t at,
                                            std::span<const std::uint8_t>& out) {
    if (auto ok = expect_wire(tag, WireType::length_delimited, at); !ok) {
        return ok;
    }
    auto slice = in.length_delimited();
    if (!slice) {
        return std::unexpected(slice.error());
    }
    out = *slice;
    return true;
}

// The UTF-8 check runs on the raw bytes, before `out` is assigned.
std::expected<bool, ReplayError> read_string(Tag tag, WireReader& in, std::size_t at, std::string& out) {
    std::span<const std::uint8_t> bytes;
    if (auto ok = read_bytes(tag, in, at, bytes); !ok) {
        return ok;
    }
    if (!is_valid_utf8(bytes)) {
        return std::unexpected(
            protobuf::wire_error("invalid UTF-8 in field " + std::to_string(tag.field), at));
    }
    out = to_string(bytes);
    return true;
}

// The offset of a nested message's first byte, for errors inside it.
std::size_t start_of(const WireReader& in, std::span<const std::uint8_t> slice) {
    // Works only right after the slice was read, when the reader stands at its end: a tag byte, a
    // length byte and 5 content bytes from offset 0 leave the offset at 7, and 7 - 5 = 2.
    return in.offset() - slice.size();
}

Step decode_gun_marks(std::span<const std::uint8_t> bytes, std::size_t base, int depth, GunMarks& out) {
    return for_each_field(bytes, base, depth,
                          [&](Tag tag, WireReader& in, std::size_t at) -> std::expected<bool, ReplayError> {
                              if (tag.field == 1) {
                                  // The field is signed but read_u32 fills an unsigned value. The
                                  // copy starts from the current value, so a failed read leaves
                                  // `type` as it was; a varint whose low 32 bits are all ones
                                  // comes out as -1.
                                  std::uint32_t raw = static_cast<std::uint32_t>(out.type);
                                  auto ok = read_u32(tag, in, at, raw);
                                  out.type = static_cast<std::int32_t>(raw);
                                  return ok;
                              }
                              return false;
                          });
}

Step decode_player(std::span<const std::uint8_t> bytes, std::size_t base, int depth, Player& out) {
    return for_each_field(
        bytes, base, depth, [&](Tag tag, WireReader& in, std::size_t at) -> std::expected<bool, ReplayError> {
            switch (tag.field) {
            case 2: {
                std::span<const std::uint8_t> data;
                auto ok = read_bytes(tag, in, at, data);
                if (ok) {
                    out.serialized_veh_data.emplace(data.begin(), data.end());
                }
                return ok;
            }
            case 3:
                return read_string(tag, in, at, out.nickname);
            case 4:
                return read_u32(tag, in, at, out.team_number);
            case 7:
                return read_u32(tag, in, at, out.account_id);
            case 8:
                // emplace marks the field as present and starts it afresh, so an empty tag that
                // was sent differs from one that was not.
                return read_string(tag, in, at, out.clan_tag.emplace());
            case 10:
                return read_u32(tag, in, at, out.prebattle_id.emplace());
            case 11:
                return read_u32(tag, in, at, out.platoon_number.emplace());
            case 19:
                return read_string(tag, in, at, out.boosters.emplace_back());
            case 25: {
                std::span<const std::uint8_t> nested;
                if (auto ok = read_bytes(tag, in, at, nested); !ok) {
                    return ok;
                }
                // An existing object is kept so that a second occurrence merges into it; a plain
                // emplace would throw away what the first one set.
                auto& marks = out.gun_marks ? *out.gun_marks : out.gun_marks.emplace();
                return claimed(decode_gun_marks(nested, start_of(in, nested), depth + 1, marks));
            }
            default:
                return false;
            }
        });
}

Step decode_players(std::span<const std::uint8_t> bytes, std::size_t base, int depth, Players& out) {
    return for_each_field(bytes, base, depth,
                          [&](Tag tag, WireReader& in, std::size_t at) -> std::expected<bool, ReplayError> {
                              if (tag.field != 1) {
                                  return false;
                              }
                              std::span<const std::uint8_t> nested;
                              if (auto ok = read_bytes(tag, in, at, nested); !ok) {
                                  return ok;
                              }
                              // Unlike gun_marks, each occurrence is a new player. The reference
                              // stays valid because nothing adds to out.players until
                              // decode_player returns.
                              return claimed(decode_player(nested, start_of(in, nested), depth + 1,
                                                           out.players.emplace_back()));
                          });
}

} // namespace

std::expected<UpdateArena, ReplayError> decode_update_arena(std::span<const std::uint8_t> bytes) {
    UpdateArena arena;
    auto done = for_each_field(
        bytes, 0, 1, [&](Tag tag, WireReader& in, std::size_t at) -> std::expected<bool, ReplayError> {
            if (tag.field != 1) {
                return false;
            }
            std::span<const std::uint8_t> nested;
            if (auto ok = read_bytes(tag, in, at, nested); !ok) {
                return ok;
            }
            // Repeated occurrences share one list: two of them with 3 and 2 players give 5
            // players.
            auto& players = arena.players ? *arena.players : arena.players.emplace();
            return claimed(decode_players(nested, start_of(in, nested), 2, players));
        });
    if (!done) {
        return std::unexpected(done.error());
    }
    return arena;
}

} // namespace kestrova::replay
