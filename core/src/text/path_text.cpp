/*
 * Builds the quoted text by passing the path's native form through lossy conversion to UTF-8.
 */
#include "text/path_text.h"

#include <kestrova/text/utf16.h>

namespace kestrova::core {

std::string quoted_path(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::string text = text::utf8_from_utf16_lossy(path.native());
#else
    // The round trip through UTF-16 is what replaces invalid bytes; copying native() directly
    // would let them through.
    const std::string text = text::utf8_from_utf16_lossy(text::utf16_from_utf8_lossy(path.native()));
#endif
    return '"' + text + '"';
}

} // namespace kestrova::core
