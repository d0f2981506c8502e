/*
 * Builds the readable text of a ReplayError. message() visits the stored variant with one overload
 * for each kind of error. A packet error appends the message of the error inside it, so nested
 * causes read from the outermost inwards, joined by ": ".
 */
#include <charconv>
#include <string>

#include <kestrova/replay/error.h>

namespace kestrova::replay {
namespace {

// Eight digits hold any 32-bit value, so to_chars cannot fail here. There is no zero padding: 255
// gives 0xff.
std::string hex32(std::uint32_t value) {
    char digits[8];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, 16);
    return "0x" + std::string(digits, end);
}

// Without a precision, to_chars writes the shortest text that reads back as the same float, so
// 0.1f gives "0.1".
std::string clock_text(float clock) {
    char digits[32];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, clock);
    return ec == std::errc{} ? std::string(digits, end) : std::string("?");
}

// std::visit needs a match for every alternative, so a new error type without an overload does not
// compile.
struct Describe {
    std::string operator()(const IoError& e) const { return e.message; }
    std::string operator()(const Utf8Error& e) const {
        return "invalid UTF-8 text of " + std::to_string(e.bytes.size()) + " bytes";
    }
    std::string operator()(const UnexpectedValueError& e) const {
        return "unexpected value " + hex32(e.actual) + ", expected " + hex32(e.expected);
    }
    std::string operator()(const ProtobufError& e) const { return "protobuf: " + e.message; }
    std::string operator()(const PickleError& e) const { return "pickle: " + e.message; }
    std::string operator()(const PacketPayloadError& e) const {
        std::string text = "packet " + std::to_string(e.packet_index) + " at offset " +
                           std::to_string(e.offset) + " (type " + std::to_string(e.packet_type) + ", clock " +
                           clock_text(e.clock) + ")";
        // With no inner error the text ends at the bracket.
        if (e.inner) {
            text += ": " + e.inner->message();
        }
        return text;
    }
};

} // namespace

std::string ReplayError::message() const {
    return std::visit(Describe{}, value);
}

} // namespace kestrova::replay
