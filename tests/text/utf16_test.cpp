#include <gtest/gtest.h>
#include <optional>

#include <kestrova/text/utf16.h>

namespace kestrova::text {
namespace {

// UTF-16 code units to bytes under each policy; WTF-8 keeps an unpaired surrogate as its own
// three-byte sequence and reads back to the same code units.
struct Case {
    const char* name;
    std::u16string units;
    std::optional<std::string> strict;
    std::string lossy;
    std::string wtf8;
};

const Case cases[] = {
    {"empty", u"", "", "", ""},
    {"path", u"C:\\a b\\data.wotreplay", "C:\\a b\\data.wotreplay", "C:\\a b\\data.wotreplay",
     "C:\\a b\\data.wotreplay"},
    {"bmp", u"Ё/✓", "\xD0\x81/\xE2\x9C\x93", "\xD0\x81/\xE2\x9C\x93", "\xD0\x81/\xE2\x9C\x93"},
    {"pair", u"\U0001F642", "\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82"},
    {"lone high inside",
     {u'a', 0xD800, u'b'},
     std::nullopt,
     "a\xEF\xBF\xBD"
     "b",
     "a\xED\xA0\x80"
     "b"},
    {"lone low", {0xDC00}, std::nullopt, "\xEF\xBF\xBD", "\xED\xB0\x80"},
    {"high at the end", {0xD83D}, std::nullopt, "\xEF\xBF\xBD", "\xED\xA0\xBD"},
    // a high surrogate before another high one is unpaired; the second pairs with the low
    {"high before a pair",
     {0xD83D, 0xD83D, 0xDE42},
     std::nullopt,
     "\xEF\xBF\xBD\xF0\x9F\x99\x82",
     "\xED\xA0\xBD\xF0\x9F\x99\x82"},
    {"pair reversed", {0xDE42, 0xD83D}, std::nullopt, "\xEF\xBF\xBD\xEF\xBF\xBD", "\xED\xB9\x82\xED\xA0\xBD"},
};

TEST(Utf16, ConvertsToUtf8UnderEachPolicy) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8_from_utf16(c.units), c.strict);
        EXPECT_EQ(utf8_from_utf16_lossy(c.units), c.lossy);
        EXPECT_EQ(wtf8_from_utf16(c.units), c.wtf8);
        EXPECT_EQ(utf16_from_wtf8(c.wtf8), c.units);
    }
}

#if WCHAR_MAX == 0xFFFF
// Where wchar_t is a UTF-16 code unit, the wide forms must agree with the char16_t ones.
TEST(Utf16, WideFormsAgreeWithChar16Forms) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring wide(c.units.begin(), c.units.end());
        EXPECT_EQ(utf8_from_utf16(wide), c.strict);
        EXPECT_EQ(utf8_from_utf16_lossy(wide), c.lossy);
        EXPECT_EQ(wtf8_from_utf16(wide), c.wtf8);
        EXPECT_EQ(wide_from_wtf8(c.wtf8), wide);
        if (c.strict) {
            EXPECT_EQ(wide_from_utf8(*c.strict), wide);
            EXPECT_EQ(wide_from_utf8_lossy(*c.strict), wide);
        }
    }
    EXPECT_EQ(wide_from_utf8("a\xFF"), std::nullopt);
    EXPECT_EQ(wide_from_utf8_lossy("a\xFF"), L"a\uFFFD");
}
#endif

} // namespace
} // namespace kestrova::text
