#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include <kestrova/text/unicode_lower.h>
#include <kestrova/text/utf8.h>

#include "unicode_case_tables.h"

namespace kestrova::text {
namespace {

using unicode::CodePointRange;
using unicode::lower_ranges;
using unicode::LowerRange;

static_assert(std::ranges::is_sorted(lower_ranges, {}, &LowerRange::first));
static_assert(std::ranges::is_sorted(unicode::lower_expansions, {}, &unicode::LowerExpansion::from));

constexpr char32_t capital_sigma = 0x03A3;
constexpr char32_t small_sigma = 0x03C3;
constexpr char32_t final_small_sigma = 0x03C2;

// One code point of text that may hold bytes which are not UTF-8 (nicknames from a recording, read
// without a check): such a byte has length 0, and is copied as it is.
struct Unit {
    char32_t code_point;
    std::size_t length;
};

Unit unit_at(std::string_view bytes, std::size_t pos) {
    const Decoded d = decode_utf8(bytes, pos);
    return d.valid ? Unit{d.code_point, d.length} : Unit{0, 0};
}

bool in_ranges(std::span<const CodePointRange> table, char32_t c) {
    const auto after = std::ranges::upper_bound(table, c, {}, &CodePointRange::first);
    return after != table.begin() && c <= std::prev(after)->last;
}

} // namespace

char32_t to_lower_code_point(char32_t c) {
    // the last range that starts at or before c is the only one that can hold it
    const auto* after = std::ranges::upper_bound(lower_ranges, c, {}, &LowerRange::first);
    if (after == std::begin(lower_ranges)) {
        return c;
    }
    const LowerRange& range = *(after - 1);
    if (c > range.last || (c - range.first) % range.stride != 0) {
        return c;
    }
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + range.delta);
}

std::string to_lower_unicode(std::string_view utf8) {
    // decoded first: the final sigma rule looks at the code points on both sides
    std::vector<Unit> text;
    text.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        const Unit d = unit_at(utf8, pos);
        text.push_back(d);
        pos += d.length == 0 ? 1 : d.length;
    }
    // bytes that are not UTF-8 are neither cased nor case-ignorable
    const auto ignorable = [](const Unit& d) {
        return d.length != 0 && in_ranges(unicode::case_ignorable, d.code_point);
    };
    const auto cased = [](const Unit& d) {
        return d.length != 0 && in_ranges(unicode::cased_letters, d.code_point);
    };
    // Final_Sigma: a cased letter, then any case-ignorables, before; no case-ignorables and then a
    // cased letter after
    const auto is_final_sigma = [&](std::size_t i) {
        std::size_t before = i;
        while (before > 0 && ignorable(text[before - 1])) {
            --before;
        }
        if (before == 0 || !cased(text[before - 1])) {
            return false;
        }
        std::size_t after = i + 1;
        while (after < text.size() && ignorable(text[after])) {
            ++after;
        }
        return after == text.size() || !cased(text[after]);
    };

    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Unit& d = text[i];
        if (d.length == 0) {
            out.push_back(utf8[pos++]);
            continue;
        }
        pos += d.length;
        if (d.code_point == capital_sigma) {
            append_utf8(out, is_final_sigma(i) ? final_small_sigma : small_sigma);
            continue;
        }
        const auto* expansion = std::ranges::lower_bound(unicode::lower_expansions, d.code_point, {},
                                                         &unicode::LowerExpansion::from);
        if (expansion != std::end(unicode::lower_expansions) && expansion->from == d.code_point) {
            for (const char32_t c : expansion->to) {
                if (c != 0) {
                    append_utf8(out, c);
                }
            }
            continue;
        }
        append_utf8(out, to_lower_code_point(d.code_point));
    }
    return out;
}

} // namespace kestrova::text
