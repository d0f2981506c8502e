#include "terminal_text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <span>

#include "display_width_tables.h"

namespace kestrova::tools {
namespace {

struct Decoded {
    char32_t code_point = 0;
    std::size_t length = 0; // 0: the byte at the position does not start UTF-8
};

Decoded decode_at(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) {
        return static_cast<unsigned char>(text[pos + i]);
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    const std::size_t length = (lead & 0xE0) == 0xC0   ? 2
                               : (lead & 0xF0) == 0xE0 ? 3
                               : (lead & 0xF8) == 0xF0 ? 4
                                                       : 0;
    if (length == 0 || pos + length > text.size()) {
        return {};
    }
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return {};
        }
        cp = (cp << 6) | (byte(i) & 0x3F);
    }
    constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {};
    }
    return {cp, length};
}

bool needs_escape(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool in_ranges(std::span<const unicode::CodePointRange> table, char32_t c) {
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
        const Decoded d = decode_at(utf8, pos);
        if (d.length == 0) {
            append_escape(out, "\\x%02x", static_cast<unsigned char>(utf8[pos]));
            ++pos;
            continue;
        }
        if (d.code_point == '\\') {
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
        const Decoded d = decode_at(utf8, pos);
        pos += d.length == 0 ? 1 : d.length;
        if (d.length != 0 && in_ranges(unicode::zero_width, d.code_point)) {
            continue;
        }
        width += d.length != 0 && in_ranges(unicode::double_width, d.code_point) ? 2 : 1;
    }
    return width;
}

} // namespace kestrova::tools
