#pragma once

// Opening a file the way Explorer's double click does: with the program the user chose for its kind.

#include <string>

namespace kestrova::win32 {

// Opens `path` with its default program ("open"). false when nothing could open it (no program for
// the kind, the file is gone).
bool open_with_default_program(const std::wstring& path);

} // namespace kestrova::win32
