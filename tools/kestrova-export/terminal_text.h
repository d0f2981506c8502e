#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrova::tools {

// Text from a recording made safe for a terminal: control characters (C0, DEL, C1), line and
// paragraph separators and the bidirectional embeddings, overrides and isolates are written as
// \xHH or \uHHHH, and a backslash as two, so that no nickname can move the cursor, retitle the
// window, break a line or reorder the columns. Bytes that are not UTF-8 are written as \xHH too.
std::string escape_for_terminal(std::string_view utf8);

// The columns that UTF-8 text takes in a terminal: none for combining and format marks, two for
// East Asian wide and fullwidth letters, one for everything else.
std::size_t display_width(std::string_view utf8);

} // namespace kestrova::tools
