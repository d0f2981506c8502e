#include "config/environment.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>

#include <kestrova/text/utf16.h>
#include <kestrova/text/utf8.h>

namespace kestrova::core {

#ifdef _WIN32

// The process environment block, not the C runtime's copy: the host sets KESTROVA_WG_REGION with
// _wputenv, which writes the block as well as its own runtime's copy; the block is the same for every
// module of the process and holds the value in UTF-16, where getenv would give the ANSI code page.
std::optional<std::wstring> environment_utf16(std::string_view name) {
    const std::wstring wide_name(name.begin(), name.end()); // names are ASCII
    std::wstring value(64, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD n =
            GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            value.clear();
            break;
        }
        if (n < value.size()) {
            value.resize(n);
            break;
        }
        value.resize(n); // n counts the terminator when the buffer was too small
    }
    if (!text::utf8_from_utf16(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> environment_utf8(std::string_view name) {
    const auto wide = environment_utf16(name);
    if (!wide) {
        return std::nullopt;
    }
    return text::utf8_from_utf16(*wide);
}

#else

std::optional<std::string> environment_utf8(std::string_view name) {
    const std::string key(name);
    const char* value = std::getenv(key.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string bytes(value);
    if (!text::is_valid_utf8(bytes)) {
        return std::nullopt;
    }
    return bytes;
}

#endif

} // namespace kestrova::core
