/*
 * Builds the text for log lines about failed Win32 calls: one function asks the system for a
 * code's message and trims its tail, the other joins that text to the call's name and the number.
 */
#include "win32/error_text.h"

namespace kestrova::win32 {

std::wstring win32_error_text(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length != 0 && buffer != nullptr) {
        text.assign(buffer, length);
    }
    ::LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' || text.back() == L'.')) {
        text.pop_back();
    }
    if (text.empty()) {
        text = L"error " + std::to_wstring(error);
    }
    return text;
}

std::wstring last_error_message(std::wstring_view call) {
    // Read before any string is built, since an allocation may change the thread's last error.
    const DWORD error = ::GetLastError();
    std::wstring message(call);
    message += L" failed: ";
    message += win32_error_text(error);
    message += L" (" + std::to_wstring(error) + L")";
    return message;
}

} // namespace kestrova::win32
