/*
 * Reads protobuf's wire format from a span of bytes through a cursor. A caller reads a tag, then
 * either reads the value that its wire type announces or passes the tag to skip(), before it asks
 * for the next tag. Successful reads move pos_ past what they took, and pos_ never passes the end
 * of the span. Payloads are returned as slices of the caller's bytes, not copies, so those bytes
 * must outlive them.
 */
#include "protobuf/wire_reader.h"

#include <vector>

#include "bytes/result.h"

namespace kestrova::replay::protobuf {

ReplayError wire_error(std::string what, std::size_t offset) {
    return {ProtobufError{what + " at offset " + std::to_string(offset)}};
}

namespace {

// A failure as the result of type T, built out of line, like the failures with a number in them:
// a read that succeeds then sets up no room for texts it never builds.
template <class T>
[[gnu::noinline]] std::expected<T, ReplayError> wire_failure(std::string_view what, std::size_t offset) {
    return std::unexpected(wire_error(std::string(what), offset));
}

// The number follows the text directly, so texts passed here end in a space: "invalid field number
// 0 at offset 12".
template <class T>
[[gnu::noinline]] std::expected<T, ReplayError> wire_failure(std::string_view what, std::uint64_t number,
                                                             std::size_t offset) {
    return std::unexpected(wire_error(std::string(what) + std::to_string(number), offset));
}

} // namespace

// Each byte adds seven bits, lowest first, and its top bit says that more follow: AC 02 is 44 + (2
// << 7) = 300, in two bytes. Input that ends early and a value beyond 64 bits give the same error;
// base_offset serves only its text.
std::expected<std::pair<std::uint64_t, std::size_t>, ReplayError>
decode_varint(std::span<const std::uint8_t> bytes, std::size_t base_offset) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 10; ++i) {
        if (i == bytes.size()) {
            break;
        }
        const std::uint8_t b = bytes[i];
        // This also refuses a tenth byte with its continuation bit set, so no varint runs on to an
        // eleventh.
        if (i == 9 && b > 1) {
            break; // the tenth byte holds bit 63 alone
        }
        value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) {
            return std::pair{value, i + 1};
        }
    }
    return wire_failure<std::pair<std::uint64_t, std::size_t>>("invalid varint", base_offset);
}

std::expected<void, ReplayError> WireReader::advance(std::size_t n) {
    // Compared with what is left, since pos_ + n could wrap for a huge n.
    if (n > bytes_.size() - pos_) {
        return wire_failure<void>("field runs past the end of the message", offset());
    }
    pos_ += n;
    return {};
}

std::expected<std::uint64_t, ReplayError> WireReader::varint() {
    auto decoded = decode_varint(bytes_.subspan(pos_), offset());
    if (!decoded) {
        return std::unexpected(decoded.error());
    }
    pos_ += decoded->second;
    return decoded->first;
}

std::expected<Tag, ReplayError> WireReader::tag() {
    // Taken before varint() moves the cursor, so that errors point at the tag's first byte.
    const std::size_t at = offset();
    auto key = varint();
    if (!key) {
        return std::unexpected(key.error());
    }
    // The low three bits are the wire type and the rest the field number: key 0x12 is field 2,
    // wire type 2. The two checks below make the narrowing casts lossless.
    const std::uint64_t field = *key >> 3;
    const auto wire = static_cast<std::uint8_t>(*key & 7);
    if (field == 0 || field > 0x1FFF'FFFF) {
        return wire_failure<Tag>("invalid field number ", field, at);
    }
    if (wire > 5) {
        return wire_failure<Tag>("invalid wire type ", wire, at);
    }
    return Tag{static_cast<std::uint32_t>(field), static_cast<WireType>(wire)};
}

std::expected<std::span<const std::uint8_t>, ReplayError> WireReader::length_delimited() {
    const std::size_t at = offset();
    auto length = varint();
    if (!length) {
        return std::unexpected(length.error());
    }
    // pos_ is already behind the length prefix here. The comparison is done in 64 bits, before the
    // cast to size_t could cut a large length down to a small one.
    if (*length > bytes_.size() - pos_) {
        return wire_failure<std::span<const std::uint8_t>>("length beyond the message", at);
    }
    auto slice = bytes_.subspan(pos_, static_cast<std::size_t>(*length));
    pos_ += slice.size();
    return slice;
}

// Expects the cursor right behind the given tag. Values are still decoded or bounds-checked, so a
// damaged field fails here too.
std::expected<void, ReplayError> WireReader::skip(Tag tag, int depth) {
    switch (tag.wire) {
    case WireType::varint:
        return discard_value(varint());
    case WireType::fixed64:
        return advance(8);
    case WireType::fixed32:
        return advance(4);
    case WireType::length_delimited:
        return discard_value(length_delimited());
    case WireType::start_group:
        return skip_group(tag.field, depth);
    // skip_group() consumes the ends of the groups it opened, so an end that arrives here has no
    // start.
    case WireType::end_group:
        break;
    }
    return wire_failure<void>("unexpected end of group", offset());
}

// Groups nest without lengths, so they are skipped with an explicit stack of open field numbers.
std::expected<void, ReplayError> WireReader::skip_group(std::uint32_t field, int depth) {
    std::vector<std::uint32_t> open{field};
    while (!open.empty()) {
        // The groups open here count on top of the caller's depth: at depth 98 two may be open,
        // and a third is refused.
        if (depth + static_cast<int>(open.size()) > kMaxDepth) {
            return wire_failure<void>("nesting deeper than ", kMaxDepth, offset());
        }
        // Without this check, a cut group would be reported as an invalid varint by tag().
        if (at_end()) {
            return wire_failure<void>("group without its end", offset());
        }
        const std::size_t at = offset();
        auto inner = tag();
        if (!inner) {
            return std::unexpected(inner.error());
        }
        if (inner->wire == WireType::start_group) {
            open.push_back(inner->field);
        } else if (inner->wire == WireType::end_group) {
            // Groups must close innermost first, so only the last opened field number can match.
            if (inner->field != open.back()) {
                return wire_failure<void>("end of group does not match its start", at);
            }
            open.pop_back();
        } else if (auto skipped = skip(*inner, depth); !skipped) {
            return skipped;
        }
    }
    return {};
}

} // namespace kestrova::replay::protobuf
