#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace kestrova::replay {

inline constexpr const char* kShortReadMessage = "failed to fill whole buffer";

struct ReplayError;

// An input/output failure; a read that finds too few bytes carries kShortReadMessage.
struct IoError {
    std::string message;
};
// A text that must be UTF-8 is not.
struct Utf8Error {
    std::vector<std::uint8_t> bytes;
};
struct UnexpectedValueError {
    std::uint32_t expected;
    std::uint32_t actual;
};
struct ProtobufError {
    std::string message;
};
struct PickleError {
    std::string message;
};
// One packet's payload failed to decode.
struct PacketPayloadError {
    std::uint32_t packet_type;
    float clock;
    std::shared_ptr<const ReplayError> inner;
    // where the packet starts: its index in the stream and the offset of its length field
    std::size_t packet_index = 0;
    std::uint64_t offset = 0;
};

struct ReplayError {
    std::variant<IoError, Utf8Error, UnexpectedValueError, ProtobufError, PickleError, PacketPayloadError>
        value;

    static ReplayError short_read() { return {IoError{kShortReadMessage}}; }

    // A human-readable description, e.g. "failed to fill whole buffer".
    std::string message() const;
};

} // namespace kestrova::replay
