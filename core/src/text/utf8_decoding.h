#pragma once

#include <cstddef>
#include <string_view>

#include <kestrova/text/utf8.h>

namespace kestrova::core {

// One code point of UTF-8 text that may hold bytes which are not UTF-8 (nicknames from a recording,
// read without a check): the callers copy or escape such a byte and go on with the next one.
struct Decoded {
    char32_t code_point;
    std::size_t length; // 0 when the bytes at the position are not UTF-8
};

inline Decoded decode_utf8(std::string_view bytes, std::size_t pos) {
    const kestrova::text::Decoded d = kestrova::text::decode_utf8(bytes, pos);
    return d.valid ? Decoded{d.code_point, d.length} : Decoded{0, 0};
}

} // namespace kestrova::core
