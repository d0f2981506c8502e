/*
 * Lowercases UTF-8 text one code point at a time from a compact table of ranges. to_lower_unicode
 * decodes each code point, maps it through to_lower_code_point and encodes the result again; bytes
 * that do not decode pass through. to_lower_code_point finds its range by binary search, so the
 * table must stay sorted and its ranges must not overlap. Nothing is kept between calls, so both
 * functions may run on several threads at once.
 */
#include "text/unicode_lower.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <kestrova/text/utf8.h>

namespace kestrova::core {
namespace {

// A run of capitals that share one offset to their small letters. With a stride of 2 only every
// other code point of the run is a capital (the cased pairs of Latin Extended and Cyrillic).
struct LowerRange {
    char32_t first;
    // Inclusive, and equal to first for a single capital.
    char32_t last;
    // Added to the capital, and negative when the small letter comes earlier: U+0178 with -121
    // gives U+00FF. Neighbours may meet in one letter: U+01C4 with 2 and U+01C5 with 1 both give
    // U+01C6.
    std::int32_t delta;
    // In the run from U+0100 to U+012E a stride of 2 leaves U+0101 alone, since its distance of 1
    // from the start is odd.
    std::uint8_t stride;
};

// Derived from UnicodeData.txt (simple lowercase mapping, Unicode 14) for the blocks listed in
// the header (U+0130 keeps its simple mapping here; to_lower_unicode gives it the full one); sorted
// by first code point.
constexpr LowerRange lower_ranges[] = {
    {0x0041, 0x005A, 32, 1},    {0x00C0, 0x00D6, 32, 1},    {0x00D8, 0x00DE, 32, 1},
    {0x0100, 0x012E, 1, 2},     {0x0130, 0x0130, -199, 1},  {0x0132, 0x0136, 1, 2},
    {0x0139, 0x0147, 1, 2},     {0x014A, 0x0176, 1, 2},     {0x0178, 0x0178, -121, 1},
    {0x0179, 0x017D, 1, 2},     {0x0181, 0x0181, 210, 1},   {0x0182, 0x0184, 1, 2},
    {0x0186, 0x0186, 206, 1},   {0x0187, 0x0187, 1, 1},     {0x0189, 0x018A, 205, 1},
    {0x018B, 0x018B, 1, 1},     {0x018E, 0x018E, 79, 1},    {0x018F, 0x018F, 202, 1},
    {0x0190, 0x0190, 203, 1},   {0x0191, 0x0191, 1, 1},     {0x0193, 0x0193, 205, 1},
    {0x0194, 0x0194, 207, 1},   {0x0196, 0x0196, 211, 1},   {0x0197, 0x0197, 209, 1},
    {0x0198, 0x0198, 1, 1},     {0x019C, 0x019C, 211, 1},   {0x019D, 0x019D, 213, 1},
    {0x019F, 0x019F, 214, 1},   {0x01A0, 0x01A4, 1, 2},     {0x01A6, 0x01A6, 218, 1},
    {0x01A7, 0x01A7, 1, 1},     {0x01A9, 0x01A9, 218, 1},   {0x01AC, 0x01AC, 1, 1},
    {0x01AE, 0x01AE, 218, 1},   {0x01AF, 0x01AF, 1, 1},     {0x01B1, 0x01B2, 217, 1},
    {0x01B3, 0x01B5, 1, 2},     {0x01B7, 0x01B7, 219, 1},   {0x01B8, 0x01B8, 1, 1},
    {0x01BC, 0x01BC, 1, 1},     {0x01C4, 0x01C4, 2, 1},     {0x01C5, 0x01C5, 1, 1},
    {0x01C7, 0x01C7, 2, 1},     {0x01C8, 0x01C8, 1, 1},     {0x01CA, 0x01CA, 2, 1},
    {0x01CB, 0x01DB, 1, 2},     {0x01DE, 0x01EE, 1, 2},     {0x01F1, 0x01F1, 2, 1},
    {0x01F2, 0x01F4, 1, 2},     {0x01F6, 0x01F6, -97, 1},   {0x01F7, 0x01F7, -56, 1},
    {0x01F8, 0x021E, 1, 2},     {0x0220, 0x0220, -130, 1},  {0x0222, 0x0232, 1, 2},
    {0x023A, 0x023A, 10795, 1}, {0x023B, 0x023B, 1, 1},     {0x023D, 0x023D, -163, 1},
    {0x023E, 0x023E, 10792, 1}, {0x0241, 0x0241, 1, 1},     {0x0243, 0x0243, -195, 1},
    {0x0244, 0x0244, 69, 1},    {0x0245, 0x0245, 71, 1},    {0x0246, 0x024E, 1, 2},
    {0x0370, 0x0372, 1, 2},     {0x0376, 0x0376, 1, 1},     {0x037F, 0x037F, 116, 1},
    {0x0386, 0x0386, 38, 1},    {0x0388, 0x038A, 37, 1},    {0x038C, 0x038C, 64, 1},
    {0x038E, 0x038F, 63, 1},    {0x0391, 0x03A1, 32, 1},    {0x03A3, 0x03AB, 32, 1},
    {0x03CF, 0x03CF, 8, 1},     {0x03D8, 0x03EE, 1, 2},     {0x03F4, 0x03F4, -60, 1},
    {0x03F7, 0x03F7, 1, 1},     {0x03F9, 0x03F9, -7, 1},    {0x03FA, 0x03FA, 1, 1},
    {0x03FD, 0x03FF, -130, 1},  {0x0400, 0x040F, 80, 1},    {0x0410, 0x042F, 32, 1},
    {0x0460, 0x0480, 1, 2},     {0x048A, 0x04BE, 1, 2},     {0x04C0, 0x04C0, 15, 1},
    {0x04C1, 0x04CD, 1, 2},     {0x04D0, 0x052E, 1, 2},     {0x0531, 0x0556, 48, 1},
    {0x10A0, 0x10C5, 7264, 1},  {0x10C7, 0x10C7, 7264, 1},  {0x10CD, 0x10CD, 7264, 1},
    {0x1C90, 0x1CBA, -3008, 1}, {0x1CBD, 0x1CBF, -3008, 1}, {0x1E00, 0x1E94, 1, 2},
    {0x1E9E, 0x1E9E, -7615, 1}, {0x1EA0, 0x1EFE, 1, 2},     {0x1F08, 0x1F0F, -8, 1},
    {0x1F18, 0x1F1D, -8, 1},    {0x1F28, 0x1F2F, -8, 1},    {0x1F38, 0x1F3F, -8, 1},
    {0x1F48, 0x1F4D, -8, 1},    {0x1F59, 0x1F5F, -8, 2},    {0x1F68, 0x1F6F, -8, 1},
    {0x1F88, 0x1F8F, -8, 1},    {0x1F98, 0x1F9F, -8, 1},    {0x1FA8, 0x1FAF, -8, 1},
    {0x1FB8, 0x1FB9, -8, 1},    {0x1FBA, 0x1FBB, -74, 1},   {0x1FBC, 0x1FBC, -9, 1},
    {0x1FC8, 0x1FCB, -86, 1},   {0x1FCC, 0x1FCC, -9, 1},    {0x1FD8, 0x1FD9, -8, 1},
    {0x1FDA, 0x1FDB, -100, 1},  {0x1FE8, 0x1FE9, -8, 1},    {0x1FEA, 0x1FEB, -112, 1},
    {0x1FEC, 0x1FEC, -7, 1},    {0x1FF8, 0x1FF9, -128, 1},  {0x1FFA, 0x1FFB, -126, 1},
    {0x1FFC, 0x1FFC, -9, 1},    {0x2126, 0x2126, -7517, 1}, {0x212A, 0x212A, -8383, 1},
    {0x212B, 0x212B, -8262, 1}, {0xA640, 0xA66C, 1, 2},     {0xA680, 0xA69A, 1, 2},
    {0xFF21, 0xFF3A, 32, 1},
};

// A row added out of order stops the build. Only the starting points are compared, so a new row
// must also end before the next one begins.
static_assert(std::ranges::is_sorted(lower_ranges, {}, &LowerRange::first));

constexpr char32_t dotted_capital_i = 0x0130;
constexpr char32_t combining_dot_above = 0x0307;

} // namespace

char32_t to_lower_code_point(char32_t c) {
    // the last range that starts at or before c is the only one that can hold it
    const auto* after = std::ranges::upper_bound(lower_ranges, c, {}, &LowerRange::first);
    // Here c lies before the first range, as digits and spaces do, and there is no earlier row to
    // step back to.
    if (after == std::begin(lower_ranges)) {
        return c;
    }
    const LowerRange& range = *(after - 1);
    // The multiplication sign U+00D7 shows the first test: the search picks the range U+00C0 to
    // U+00D6, whose end rules the sign out.
    if (c > range.last || (c - range.first) % range.stride != 0) {
        return c;
    }
    // Signed arithmetic suits the negative offsets: the Kelvin sign U+212A is 8490, and 8490 -
    // 8383 = 107, a plain k.
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + range.delta);
}

std::string to_lower_unicode(std::string_view utf8) {
    std::string out;
    // A starting size, not a limit: U+023A, for one, grows from two bytes to three.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const text::Decoded d = text::decode_utf8(utf8, pos);
        if (!d.valid) {
            out.push_back(utf8[pos]);
            // Skipping a single byte lets a valid sequence right after a bad byte still be
            // lowercased.
            ++pos;
            continue;
        }
        // Tested before the table, whose row for U+0130 gives a bare i (304 - 199 = 105) and would
        // lose the dot.
        if (d.code_point == dotted_capital_i) {
            out.push_back('i');
            text::append_utf8(out, combining_dot_above);
        } else {
            text::append_utf8(out, to_lower_code_point(d.code_point));
        }
        // The step is the length read, not the length written: the Kelvin sign takes three bytes
        // in and one out.
        pos += d.length;
    }
    return out;
}

} // namespace kestrova::core
