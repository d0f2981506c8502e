/*
 * Tests to_lower_unicode in two ways. One test walks every code point of the blocks listed in a
 * reference file, encodes it as UTF-8 and compares the result with the file's lower form. The
 * other uses short written texts for what single code points cannot show, such as the final sigma
 * and invalid bytes.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <kestrova/text/unicode_lower.h>

namespace kestrova::text {
namespace {

// Python's str.lower() of every code point of the first blocks that nicknames use, written by
// make_export_fixtures.py; lowercase_test.py compares the whole range.
struct Reference {
    // First and last code point of each block, both included.
    std::vector<std::pair<char32_t, char32_t>> blocks;
    // A lower form can be several code points, as U+0130 becomes U+0069 U+0307. A code point
    // without an entry is its own lower form.
    std::map<char32_t, std::vector<char32_t>> lower;
};

// A line "block 400 4ff" adds a range, and "130 69 307" maps the first number to the rest, all
// hexadecimal. Blank lines and those starting with '#' are skipped. A file that cannot be opened
// gives an empty Reference.
Reference load_reference() {
    std::ifstream in(KESTROVA_TEST_DATA "/core/lowercase_reference.txt");
    Reference ref;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "block") {
            unsigned long first = 0, last = 0;
            fields >> std::hex >> first >> last;
            ref.blocks.emplace_back(static_cast<char32_t>(first), static_cast<char32_t>(last));
        } else if (!word.empty() && word[0] != '#') {
            const auto upper = static_cast<char32_t>(std::stoul(word, nullptr, 16));
            unsigned long cp = 0;
            while (fields >> std::hex >> cp) {
                ref.lower[upper].push_back(static_cast<char32_t>(cp));
            }
        }
    }
    return ref;
}

std::string utf8(const std::vector<char32_t>& code_points) {
    std::string out;
    for (const char32_t cp : code_points) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // U+0416 gives 0xC0 | 0x10 = 0xD0 and 0x80 | 0x16 = 0x96.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // U+10400 gives F0 90 90 80: the top three bits are 0, and the next two groups of six
            // are 0x10 each.
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

TEST(UnicodeLower, MatchesTheReferenceOnEveryCodePointOfTheCoveredBlocks) {
    const Reference ref = load_reference();
    // Without these minimums a missing or cut-off reference file would leave little or nothing to
    // compare, and the test would pass.
    ASSERT_GE(ref.blocks.size(), 5u);
    ASSERT_GE(ref.lower.size(), 800u);
    int mismatches = 0;
    for (const auto& [first, last] : ref.blocks) {
        for (char32_t cp = first; cp <= last; ++cp) {
            const auto it = ref.lower.find(cp);
            const std::string expected = utf8(it == ref.lower.end() ? std::vector{cp} : it->second);
            // The count rises only on a mismatch, and the first ten are printed. With 25
            // mismatches the log names ten code points and the check below reports 25.
            if (to_lower_unicode(utf8({cp})) != expected && ++mismatches <= 10) {
                ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(UnicodeLower, LowersWordsAndLeavesTheRestAlone) {
    struct Case {
        const char* text;
        const char* lower;
    };
    // The last text starts with ED A0 80, the three-byte form of the surrogate U+D800, which UTF-8
    // does not allow; the bytes stay and the Z after them becomes z.
    const Case cases[] = {
        {"Player_01", "player_01"},
        {"ТАНКИСТ_Ёж", "танкист_ёж"},
        {"ЄЇІҐ", "єїіґ"},
        {"ΑΒΓ Ω", "αβγ ω"},
        {"ÀÉÎÕÜ Ÿ", "àéîõü ÿ"},
        {"İ", "i\u0307"},
        // the final sigma: after a cased letter and not before one, ignorables skipped on both sides
        {"ΑΣ", "ας"},
        {"ΟΔΥΣΣΕΥΣ", "οδυσσευς"},
        {"Σ", "σ"},
        {"ΑΣ.Α", "ασ.α"},
        {"Α'Σ", "α'ς"},
        {"ΑΣ_1", "ας_1"},
        {"Ꭰ Ⰰ 𐐀 Ⅻ Ⓐ", "ꭰ ⰰ 𐐨 ⅻ ⓐ"}, // Cherokee, Glagolitic, Deseret, Roman numerals, circled
        {"日本語 🙂", "日本語 🙂"},
        // bytes that are not UTF-8 pass through, and what follows them is still lowered
        {"A\xff\xc3(B", "a\xff\xc3(b"},
        {"\xed\xa0\x80Z", "\xed\xa0\x80z"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_lower_unicode(c.text), c.lower) << c.text;
    }
}

} // namespace
} // namespace kestrova::text
