#pragma once

// The texts of Win32 errors, for the log lines that name a failing call.

#include <windows.h>

#include <string>
#include <string_view>

namespace kestrova::win32 {

// The system's text for an error code (GetLastError, HRESULT_CODE), without the trailing line
// break, for log lines that name the failing call; "error N" when the system has no text.
std::wstring win32_error_text(DWORD error);

// "<call> failed: <text> (N)" for the calling thread's last error, read first thing.
std::wstring last_error_message(std::wstring_view call);

} // namespace kestrova::win32
