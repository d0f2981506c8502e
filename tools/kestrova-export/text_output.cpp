/*
 * Writes UTF-8 text to a standard stream and reports whether all of it got out. On Windows a
 * console is tried first, and a redirected stream or a failed console call falls through to the
 * plain byte path.
 */
#include "text_output.h"

#ifdef _WIN32
#include <windows.h>

#include <io.h>
#include <string>

#include <kestrova/text/utf16.h>
#endif

namespace kestrova::tools {

bool write_text(std::FILE* stream, std::string_view utf8) {
#ifdef _WIN32
    const HANDLE handle = GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a console, which tells it from a pipe or file.
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        const std::wstring wide = text::wide_from_utf8_lossy(utf8);
        // Text still buffered in the stream must go out first, or it would appear after this one.
        std::fflush(stream);
        DWORD written = 0;
        if (WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr)) {
            return true;
        }
    }
#endif
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
    // A full disk may show only at the flush. It stands first so that it runs even after a short
    // write.
    return std::fflush(stream) == 0 && written;
}

} // namespace kestrova::tools
