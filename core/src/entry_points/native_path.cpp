#include "entry_points/native_path.h"

namespace kestrova::core {

std::string wtf8_from_utf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    const auto put = [&out](char32_t bits) {
        out.push_back(static_cast<char>(bits));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        const bool high = cp >= 0xD800 && cp <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        // a lone surrogate falls through to the three-byte form like any other BMP code unit
        if (cp < 0x80) {
            put(cp);
        } else if (cp < 0x800) {
            put(0xC0 | (cp >> 6));
            put(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            put(0xE0 | (cp >> 12));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        } else {
            put(0xF0 | (cp >> 18));
            put(0x80 | ((cp >> 12) & 0x3F));
            put(0x80 | ((cp >> 6) & 0x3F));
            put(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::filesystem::path native_path_from_utf16(std::u16string_view text) {
#ifdef _WIN32
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    // the path's own string type, so that no conversion can touch an unpaired surrogate
    return std::filesystem::path(std::wstring(text.begin(), text.end()));
#else
    return std::filesystem::path(wtf8_from_utf16(text));
#endif
}

} // namespace kestrova::core
