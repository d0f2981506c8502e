#pragma once

#include <string>
#include <string_view>

namespace kestrova::core {

// "<call> failed, error <code>", followed by the system's text for the code when there is one.
// WinHTTP's own codes (12001 and up) have their texts in winhttp.dll, not in the system's table.
std::string winhttp_failure_reason(std::string_view call, unsigned long code);

} // namespace kestrova::core
