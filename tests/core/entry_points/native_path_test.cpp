/*
 * Checks that turning UTF-16 into a native path keeps blanks, "./", doubled slashes and an
 * unpaired surrogate, as WTF-8 on platforms other than Windows.
 */
#include <gtest/gtest.h>

#include <kestrova/text/utf16.h>

#include "entry_points/native_path.h"

namespace kestrova::core {
namespace {

TEST(NativePath, KeepsTheStringWithoutNormalising) {
    const std::u16string text = std::u16string(u" padded/./x//y \u00e9") + char16_t{0xD800};
#ifdef _WIN32
    EXPECT_EQ(native_path_from_utf16(text).native(), std::wstring(text.begin(), text.end()));
#else
    EXPECT_EQ(native_path_from_utf16(text).native(), text::wtf8_from_utf16(text));
#endif
}

} // namespace
} // namespace kestrova::core
