#include "config/environment.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdlib>

#include "config/utf8.h"

namespace kestrova::core {

#ifdef _WIN32

// The process environment block, not the C runtime's copy: the host sets KESTROVA_WG_REGION with
// SetEnvironmentVariableW, which the runtime's copy would not see.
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
    if (!utf16_to_utf8(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> environment_utf8(std::string_view name) {
    const auto wide = environment_utf16(name);
    if (!wide) {
        return std::nullopt;
    }
    return utf16_to_utf8(*wide);
}

#else

std::optional<std::string> environment_utf8(std::string_view name) {
    const std::string key(name);
    const char* value = std::getenv(key.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string text(value);
    if (!is_valid_utf8(text)) {
        return std::nullopt;
    }
    return text;
}

#endif

} // namespace kestrova::core
