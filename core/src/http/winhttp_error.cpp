/*
 * Builds the text that reports a failed WinHTTP call: the call's name and numeric code are always
 * there, and the message Windows has for the code follows when the lookup finds one.
 */
#include "http/winhttp_error.h"

#include <windows.h>

#include <kestrova/text/utf16.h>

namespace kestrova::core {

namespace {

std::wstring message_text(DWORD code) {
    // the module first, then the system's table, which holds the codes WinHTTP passes through
    const HMODULE winhttp = GetModuleHandleW(L"winhttp.dll");
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK;
    if (winhttp != nullptr) {
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    }
    wchar_t buffer[512];
    DWORD length =
        FormatMessageW(flags, winhttp, code, 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    // The width mask turns the message's line breaks into blanks, so a trailing one is cut here. A
    // failed lookup has length 0 and yields an empty string.
    while (length > 0 &&
           (buffer[length - 1] == L' ' || buffer[length - 1] == L'\r' || buffer[length - 1] == L'\n')) {
        --length;
    }
    return std::wstring(buffer, length);
}

} // namespace

std::string winhttp_failure_reason(std::string_view call, unsigned long code) {
    std::string reason = std::string(call) + " failed, error " + std::to_string(code);
    if (const std::wstring text = message_text(code); !text.empty()) {
        reason += ": " + text::utf8_from_utf16_lossy(text);
    }
    return reason;
}

} // namespace kestrova::core
