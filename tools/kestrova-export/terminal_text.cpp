/*
 * Escapes text for a terminal and measures how many columns it takes. Both functions walk the
 * bytes with decode_utf8 and read a length of 0 as a byte that does not decode, stepping over just
 * that byte. Measure text after escaping it, since an escape is wider than the character it
 * replaces.
 */
#include "terminal_text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <span>

#include "display_width_tables.h"
#include "text/utf8_decoding.h"

namespace kestrova::tools {
namespace {

using core::decode_utf8;
using core::Decoded;

bool needs_escape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool in_ranges(std::span<const unicode::CodePointRange> table, char32_t c) {
    // Finds the first range that starts after c, so only the one before it can hold c. This needs
    // a table sorted by first, without overlaps. With ranges 10-20 and 30-40, c = 25 is checked
    // against 10-20 and is outside.
    const auto after = std::ranges::upper_bound(table, c, {}, &unicode::CodePointRange::first);
    return after != table.begin() && c <= std::prev(after)->last;
}

void append_escape(std::string& out, const char* format, unsigned value) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
}

} // namespace

std::string escape_for_terminal(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Decoded d = decode_utf8(utf8, pos);
        if (d.length == 0) {
            // The cast keeps a high byte from sign-extending, so 0xFF prints as \xff.
            append_escape(out, "\\x%02x", static_cast<unsigned char>(utf8[pos]));
            ++pos;
            continue;
        }
        if (d.code_point == '\\') {
            // Doubling keeps a backslash typed in a name distinct from an escape written here.
            out += "\\\\";
        } else if (needs_escape(d.code_point)) {
            append_escape(out, d.code_point < 0x100 ? "\\x%02x" : "\\u%04x",
                          static_cast<unsigned>(d.code_point));
        } else {
            out.append(utf8.substr(pos, d.length));
        }
        pos += d.length;
    }
    return out;
}

std::size_t display_width(std::string_view utf8) {
    std::size_t width = 0;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Decoded d = decode_utf8(utf8, pos);
        // Always moves by at least one byte, or undecodable input would loop forever.
        pos += d.length == 0 ? 1 : d.length;
        if (d.length != 0 && in_ranges(unicode::zero_width, d.code_point)) {
            continue;
        }
        width += d.length != 0 && in_ranges(unicode::double_width, d.code_point) ? 2 : 1;
    }
    return width;
}

} // namespace kestrova::tools
