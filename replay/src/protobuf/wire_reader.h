#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include <kestrova/replay/error.h>

namespace kestrova::replay::protobuf {

enum class WireType : std::uint8_t {
    varint = 0,
    fixed64 = 1,
    length_delimited = 2,
    start_group = 3,
    end_group = 4,
    fixed32 = 5,
};

struct Tag {
    std::uint32_t field = 0;
    WireType wire = WireType::varint;
};

// Messages nested deeper than this (groups included) are rejected, so no input can recurse far.
inline constexpr int kMaxDepth = 100;

ReplayError wire_error(std::string what, std::size_t offset);

// Decodes one base-128 varint at the start of `bytes`: at most 10 bytes, the tenth no more than 1.
// Returns the value and the number of bytes it took.
std::expected<std::pair<std::uint64_t, std::size_t>, ReplayError>
decode_varint(std::span<const std::uint8_t> bytes, std::size_t base_offset = 0);

// A cursor over one message. Offsets in errors count from the start of the outermost message.
class WireReader {
public:
    explicit WireReader(std::span<const std::uint8_t> bytes, std::size_t base_offset = 0)
        : bytes_(bytes), base_(base_offset) {}

    bool at_end() const { return pos_ == bytes_.size(); }
    std::size_t offset() const { return base_ + pos_; }

    std::expected<std::uint64_t, ReplayError> varint();
    std::expected<Tag, ReplayError> tag();
    // The payload of a length-delimited field, and the offset where it starts.
    std::expected<std::span<const std::uint8_t>, ReplayError> length_delimited();
    // Skips the value of a field the schema does not know, by its wire type.
    std::expected<void, ReplayError> skip(Tag tag, int depth);

private:
    std::expected<void, ReplayError> advance(std::size_t n);
    std::expected<void, ReplayError> skip_group(std::uint32_t field, int depth);

    std::span<const std::uint8_t> bytes_;
    std::size_t base_;
    std::size_t pos_ = 0;
};

} // namespace kestrova::replay::protobuf
