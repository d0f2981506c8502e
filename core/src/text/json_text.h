#pragma once

#include <string>
#include <string_view>

namespace kestrova::core {

// Appends `text` as a JSON string literal. Only the quotation mark, the backslash and control
// characters are escaped; every other byte (UTF-8 included) is copied as it is.
void append_json_string(std::string& out, std::string_view text);

// Appends the shortest decimal text that reads back as the same float, always with a fraction or an
// exponent so that readers see a number of floating type; non-finite values become null.
void append_json_float(std::string& out, float value);

} // namespace kestrova::core
