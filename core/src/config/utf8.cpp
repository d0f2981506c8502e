/*
 * Checks UTF-8 by hand on every platform and, in Windows builds, converts between UTF-8 and UTF-16
 * through strict Win32 calls. Each conversion asks for the output length first, then fills a
 * buffer of exactly that size. The functions share no state, and any failed conversion gives no
 * value.
 */
#include "config/utf8.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdint>
#include <limits>

namespace kestrova::core {

bool is_valid_utf8(std::string_view text) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        std::uint32_t min = 0;
        std::uint32_t cp = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, min = 0x80, cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, min = 0x800, cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, min = 0x10000, cp = lead & 0x07;
        } else {
            return false;
        }
        // Must precede the loop below, which reads up to p[length - 1]: a sequence cut off by the
        // end of the text is refused.
        if (end - p < length) {
            return false;
        }
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // `min` catches overlong forms: C0 80 decodes to 0, below 0x80, and is refused; E2 82 AC
        // gives 0x20AC, not below 0x800, and passes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        p += length;
    }
    return true;
}

#ifdef _WIN32

std::optional<std::string> utf16_to_utf8(std::wstring_view text) {
    // Answered here because the Win32 call rejects a zero length, and its 0 would read as a
    // failure.
    if (text.empty()) {
        return std::string();
    }
    // One UTF-16 unit becomes at most three UTF-8 bytes, so this bound keeps the output length
    // within int.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 3)) {
        return std::nullopt;
    }
    const int in = static_cast<int>(text.size());
    const int n =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), in, nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        return std::nullopt;
    }
    std::string out(static_cast<std::size_t>(n), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), in, out.data(), n, nullptr,
                            nullptr) != n) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::wstring> utf8_to_utf16(std::string_view text) {
    if (text.empty()) {
        return std::wstring();
    }
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    const int in = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), in, nullptr, 0);
    if (n <= 0) {
        return std::nullopt;
    }
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), in, out.data(), n) != n) {
        return std::nullopt;
    }
    return out;
}

#endif

} // namespace kestrova::core
