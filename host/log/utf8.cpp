/*
 * Converts between UTF-16 and UTF-8 in two passes: the first call only measures, the second fills
 * a string of exactly that size. Empty input and a failed measurement both give an empty string,
 * so callers cannot tell them apart.
 */
#include "log/utf8.h"

#include <windows.h>

#include <climits>

namespace kestrova {

std::string to_utf8(std::wstring_view text) {
    // The system call takes its length as an int and treats a zero length as an error, so both
    // cases end here.
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring from_utf8(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(bytes.size());
    // Counts UTF-16 units, not characters: the four bytes of one emoji give 2.
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, nullptr, 0);
    if (size <= 0) {
        return {};
    }
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), length, out.data(), size);
    return out;
}

} // namespace kestrova
