#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrova::replay {

// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::span<const std::uint8_t> bytes);

inline bool is_valid_utf8(std::string_view text) {
    return is_valid_utf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Appends the UTF-8 form of one code point (the caller has checked that it is a scalar value).
void append_utf8(std::string& out, char32_t code_point);

inline std::string to_string(std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace kestrova::replay
