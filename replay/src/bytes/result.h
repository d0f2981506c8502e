#pragma once

#include <expected>

#include <kestrova/replay/error.h>

namespace kestrova::replay {

// The success or error of a result whose value is not needed.
template <class T>
std::expected<void, ReplayError> discard_value(const std::expected<T, ReplayError>& result) {
    if (!result) {
        return std::unexpected(result.error());
    }
    return {};
}

} // namespace kestrova::replay
