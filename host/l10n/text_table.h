#pragma once

// The built-in texts, one row per key with its three translations side by side, so that a key can
// never be missing from one language while present in another.

#include <span>
#include <string_view>

#include "l10n/text_keys.h"

namespace kestrova {

struct TextRow {
    TextKey key;
    std::wstring_view english;
    std::wstring_view russian;
    std::wstring_view ukrainian;
};

std::span<const TextRow> text_rows();

} // namespace kestrova
