#include "entry_points/native_path.h"

#include <kestrova/text/utf16.h>

namespace kestrova::core {

std::filesystem::path native_path_from_utf16(std::u16string_view text) {
#ifdef _WIN32
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    // the path's own string type, so that no conversion can touch an unpaired surrogate
    return std::filesystem::path(std::wstring(text.begin(), text.end()));
#else
    return std::filesystem::path(text::wtf8_from_utf16(text));
#endif
}

} // namespace kestrova::core
