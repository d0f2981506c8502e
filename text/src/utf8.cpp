/*
 * Decodes, validates and encodes UTF-8 one code point at a time. The decoder holds the rules of
 * well-formedness, and validation reuses it, adding a shortcut over runs of ASCII. A caller walks
 * a string by adding the returned length to its position, which works for broken input too because
 * that length is at least one.
 */
#include <cstdint>
#include <cstring>

#include <kestrova/text/utf8.h>

namespace kestrova::text {

Decoded decode_utf8(std::string_view text, std::size_t pos, Surrogates surrogates) noexcept {
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[pos + i]);
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    char32_t cp = 0;
    // The allowed range of the second byte is what excludes overlong forms, surrogates and values
    // above U+10FFFF, so a sequence is judged byte by byte and its maximal subpart falls out.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 are left out because they could encode only values below 0x80: C1 BF would be
    // 0x7F.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F;
        if (lead == 0xE0) {
            // E0 9F BF would be U+07FF, which fits in two bytes.
            low = 0xA0;
        } else if (lead == 0xED && surrogates == Surrogates::reject) {
            // ED A0 80 would be U+D800, the first surrogate; ED 9F BF is U+D7FF and stays valid.
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07;
        if (lead == 0xF0) {
            // F0 8F BF BF would be U+FFFF, which fits in three bytes.
            low = 0x90;
        } else if (lead == 0xF4) {
            // F4 90 80 80 would be 0x110000, one past the last code point.
            high = 0x8F;
        }
    } else {
        // A stray continuation byte, C0, C1 or F5 and above cannot begin a sequence, so it is a
        // broken part of its own.
        return {0, 1, false};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (pos + i >= text.size()) {
            return {0, i, false};
        }
        const unsigned char next = byte(i);
        // The offending byte is not counted, so it can start the next sequence: E2 D0 96 breaks
        // with length 1 and D0 96 then decodes as a letter.
        if (i == 1 ? next < low || next > high : (next & 0xC0) != 0x80) {
            return {0, i, false};
        }
        // Six bits per continuation byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (next & 0x3F);
    }
    return {cp, length, true};
}

bool is_valid_utf8(std::string_view text) noexcept {
    for (std::size_t pos = 0; pos < text.size();) {
        // names and keys are mostly ASCII: eight such bytes at a time need no decoding
        if (std::uint64_t word = 0; text.size() - pos >= sizeof word) {
            // The copy allows a position that is not aligned for a 64-bit read. Byte order does
            // not matter, as the mask tests the top bit of all eight bytes alike.
            std::memcpy(&word, text.data() + pos, sizeof word);
            if ((word & 0x8080'8080'8080'8080ull) == 0) {
                pos += sizeof word;
                continue;
            }
        }
        // Takes one sequence, then the loop tries a whole word again from wherever that sequence
        // ended.
        const Decoded d = decode_utf8(text, pos);
        if (!d.valid) {
            return false;
        }
        pos += d.length;
    }
    return true;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // For U+20AC the top four bits are 2, the middle six 0x02 and the low six 0x2C, giving E2
        // 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace kestrova::text
