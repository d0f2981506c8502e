#include <gtest/gtest.h>

#include <kestrova/text/utf16.h>
#include <kestrova/text/utf8.h>

namespace kestrova::text {
namespace {

constexpr char16_t R = 0xFFFD;

// Every byte string is judged three ways: strict validation, lossy decoding (one U+FFFD per
// maximal subpart, as Unicode recommends and the system converters do) and WTF-8, which differs
// from strict only on encoded surrogates.
struct Case {
    const char* name;
    std::string bytes;
    bool valid;
    std::u16string lossy;
    bool valid_wtf8;
};

const Case cases[] = {
    {"empty", "", true, u"", true},
    {"ascii", "abc", true, u"abc", true},
    // longer ASCII runs are checked a word at a time: a sequence across a word's end, and a fault
    // in the last byte of a word or after the last whole word
    {"sequence across eight bytes", "abcdefg\xE2\x82\xACxyzabcdefgh", true, u"abcdefg€xyzabcdefgh", true},
    {"fault in the eighth byte", "abcdefghijklmno\xFF", false, u"abcdefghijklmno\uFFFD", false},
    {"fault after whole words", "abcdefghijklmnop\x80", false, u"abcdefghijklmnop\uFFFD", false},
    {"two bytes", "\xD0\x96", true, u"Ж", true},
    {"three bytes", "\xE2\x82\xAC", true, u"€", true},
    {"four bytes", "\xF0\x9F\x99\x82", true, u"\U0001F642", true},
    {"U+0080", "\xC2\x80", true, u"\u0080", true},
    {"U+07FF", "\xDF\xBF", true, u"\u07FF", true},
    {"U+0800", "\xE0\xA0\x80", true, u"\u0800", true},
    {"U+FFFF", "\xEF\xBF\xBF", true, u"\uFFFF", true},
    {"U+10000", "\xF0\x90\x80\x80", true, u"\U00010000", true},
    {"U+10FFFF", "\xF4\x8F\xBF\xBF", true, u"\U0010FFFF", true},
    {"nul inside", std::string("a\0b", 3), true, std::u16string(u"a\0b", 3), true},
    {"overlong two", "\xC0\x80", false, {R, R}, false},
    {"overlong two C1", "\xC1\xBF", false, {R, R}, false},
    {"overlong three", "\xE0\x80\x80", false, {R, R, R}, false},
    {"overlong three high", "\xE0\x9F\xBF", false, {R, R, R}, false},
    {"overlong four", "\xF0\x8F\xBF\xBF", false, {R, R, R, R}, false},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false, {R, R, R, R}, false},
    {"lead F5", "\xF5\x80\x80\x80", false, {R, R, R, R}, false},
    {"lead FE and FF", "\xFE\xFF", false, {R, R}, false},
    {"high surrogate", "\xED\xA0\x80", false, {R, R, R}, true},
    {"low surrogate", "\xED\xBF\xBF", false, {R, R, R}, true},
    {"last before surrogates", "\xED\x9F\xBF", true, u"\uD7FF", true},
    {"lone continuation", "a\x80z", false, {u'a', R, u'z'}, false},
    {"truncated at end", "a\xF0\x9F\x99", false, {u'a', R}, false},
    {"truncated before ascii",
     "\xE2\x82"
     "A",
     false,
     {R, u'A'},
     false},
    {"truncated by a new lead", "\xE2\xD0\x96", false, {R, u'Ж'}, false},
    // the example of the Unicode standard's section on U+FFFD substitution
    {"mixed",
     "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     false,
     {u'a', R, R, R, u'b', R, u'c', R, R, u'd'},
     false},
};

TEST(Utf8, ValidatesAndDecodesUnderEachPolicy) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
        EXPECT_EQ(utf16_from_utf8_lossy(c.bytes), c.lossy);
        const auto strict = utf16_from_utf8(c.bytes);
        EXPECT_EQ(strict.has_value(), c.valid);
        if (strict) {
            EXPECT_EQ(*strict, c.lossy);
        }
        EXPECT_EQ(utf16_from_wtf8(c.bytes).has_value(), c.valid_wtf8);
    }
}

TEST(Utf8, ReencodingDecodedCodePointsGivesTheSameBytes) {
    for (const Case& c : cases) {
        if (!c.valid_wtf8) {
            continue;
        }
        SCOPED_TRACE(c.name);
        std::string out;
        for (std::size_t pos = 0; pos < c.bytes.size();) {
            const Decoded d = decode_utf8(c.bytes, pos, Surrogates::accept);
            ASSERT_TRUE(d.valid);
            append_utf8(out, d.code_point);
            pos += d.length;
        }
        EXPECT_EQ(out, c.bytes);
    }
}

TEST(Utf8, DecodingStopsAtTheMaximalSubpart) {
    const std::string bytes = "\xF0\x9F\x99"
                              "A";
    const Decoded broken = decode_utf8(bytes, 0);
    EXPECT_FALSE(broken.valid);
    EXPECT_EQ(broken.length, 3u);
    const Decoded ascii = decode_utf8(bytes, 3);
    EXPECT_TRUE(ascii.valid);
    EXPECT_EQ(ascii.code_point, U'A');
}

} // namespace
} // namespace kestrova::text
