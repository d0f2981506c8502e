#pragma once

#include <cstdint>

namespace kestrova {

// Which client the user plays; asked at every Run and never stored. The values are the menu's
// numbers.
enum class ClientKind : std::int32_t {
    steam_or_wargaming = 1,
    microsoft_store = 2,
    lesta = 3,
};

} // namespace kestrova
