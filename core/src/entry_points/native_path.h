#pragma once

#include <filesystem>
#include <string_view>

namespace kestrova::core {

// The native path of a UTF-16 string, without loss: on Windows the code units as they are; elsewhere
// their WTF-8 form, in which an unpaired surrogate becomes its own three-byte sequence.
std::filesystem::path native_path_from_utf16(std::u16string_view text);

} // namespace kestrova::core
