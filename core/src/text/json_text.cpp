/*
 * Appends JSON string and number literals to the caller's buffer, keeping what it already holds;
 * the two functions share no state.
 */
#include "text/json_text.h"

#include <array>
#include <charconv>
#include <cmath>

namespace kestrova::core {

void append_json_string(std::string& out, std::string_view text) {
    static constexpr char hex_digits[] = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Tests the unsigned byte: where char is signed, a UTF-8 byte such as 0xC3 is negative
            // and would be taken for a control character. For 0x1f the two digits are 1 and f.
            if (byte < 0x20) {
                out += "\\u00";
                out.push_back(hex_digits[byte >> 4]);
                out.push_back(hex_digits[byte & 0x0f]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

void append_json_float(std::string& out, float value) {
    // Has to come first: JSON has no spelling for infinity or NaN, and to_chars would write them
    // as words.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // 9 significant digits, sign, point, "e-45": 32 bytes leave room to spare
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::string_view digits(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    out += digits;
    // 1.0f comes out of to_chars as "1" and becomes "1.0"; "0.5" and "1e+20" already show a
    // floating type and stay as they are.
    if (digits.find_first_of(".e") == std::string_view::npos) {
        out += ".0";
    }
}

} // namespace kestrova::core
