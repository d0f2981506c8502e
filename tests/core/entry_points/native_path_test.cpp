#include <gtest/gtest.h>

#include "entry_points/native_path.h"

namespace kestrova::core {
namespace {

TEST(NativePath, Wtf8KeepsEveryCodeUnit) {
    struct Case {
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {u"", ""},
        {u"C:\\a b\\data.wotreplay", "C:\\a b\\data.wotreplay"},
        {u"Ё/✓", "\xd0\x81/\xe2\x9c\x93"},
        {u"\U0001F642", "\xf0\x9f\x99\x82"},
        {std::u16string{u'a', char16_t{0xD800}, u'b'}, "a\xed\xa0\x80"
                                                       "b"},
        {std::u16string{char16_t{0xDC00}}, "\xed\xb0\x80"},
        // a high surrogate before another high one is still unpaired; the second pairs with the low
        {std::u16string{char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE42}},
         "\xed\xa0\xbd\xf0\x9f\x99\x82"},
        {std::u16string{char16_t{0xD83D}}, "\xed\xa0\xbd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wtf8_from_utf16(c.text), c.bytes);
    }
}

TEST(NativePath, KeepsTheStringWithoutNormalising) {
    const std::u16string text = u" padded/./x//y \u00e9";
#ifdef _WIN32
    EXPECT_EQ(native_path_from_utf16(text).native(), std::wstring(text.begin(), text.end()));
#else
    EXPECT_EQ(native_path_from_utf16(text).native(), wtf8_from_utf16(text));
#endif
}

} // namespace
} // namespace kestrova::core
