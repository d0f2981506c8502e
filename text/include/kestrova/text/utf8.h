#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrova::text {

// Whether a three-byte sequence in the range U+D800..U+DFFF is accepted. UTF-8 forbids it; WTF-8
// uses it to carry an unpaired UTF-16 surrogate through byte strings such as POSIX paths.
enum class Surrogates : bool { reject, accept };

// One step of decoding at a position.
struct Decoded {
    char32_t code_point = 0;
    // Bytes taken. When the bytes are not well formed this is the length of the maximal subpart
    // (the longest prefix that could have begun a valid sequence, at least one byte), which is what
    // one replacement character stands for in lossy decoding.
    std::size_t length = 0;
    bool valid = false;
};

// Decodes the sequence that starts at `pos` (< text.size()): no overlong forms, nothing above
// U+10FFFF, and surrogates only where `surrogates` accepts them.
Decoded decode_utf8(std::string_view text, std::size_t pos,
                    Surrogates surrogates = Surrogates::reject) noexcept;

bool is_valid_utf8(std::string_view text) noexcept;

inline bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept {
    return is_valid_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Appends the encoding of one code point up to U+10FFFF. A surrogate gets its three-byte WTF-8 form,
// so a caller that must produce strict UTF-8 rejects surrogates before calling.
void append_utf8(std::string& out, char32_t code_point);

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

} // namespace kestrova::text
