#pragma once

#include <cstdint>
#include <string_view>

#include "settings/publishers.h"

namespace kestrova {

// Which client the user plays; asked at every Run and never stored. The values are the menu's
// numbers.
enum class ClientKind : std::int32_t {
    steam_or_wargaming = 1,
    microsoft_store = 2,
    lesta = 3,
};

// The publisher whose services serve the client, by its tag in the core's publisher list.
constexpr std::string_view publisher_tag(ClientKind kind) {
    switch (kind) {
    case ClientKind::steam_or_wargaming:
    case ClientKind::microsoft_store:
        break;
    case ClientKind::lesta:
        return "lesta";
    }
    return "wg";
}

inline const PublisherEntry& publisher_of(ClientKind kind) {
    return publisher_entry(publisher_tag(kind));
}

} // namespace kestrova
