/*
 * Makes paths printable as UTF-8; outside Windows the text takes a round trip through UTF-16 so
 * that bad bytes get replaced.
 */
#include "text/path_text.h"

#include <kestrova/text/utf16.h>

namespace kestrova::core {

std::string path_text(const std::filesystem::path& path) {
#ifdef _WIN32
    return text::utf8_from_utf16_lossy(path.native());
#else
    return text::utf8_from_utf16_lossy(text::utf16_from_utf8_lossy(path.native()));
#endif
}

std::string quoted_path(const std::filesystem::path& path) {
    return '"' + path_text(path) + '"';
}

} // namespace kestrova::core
