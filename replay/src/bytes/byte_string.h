#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kestrova::replay {

// The bytes as a std::string, unchanged (the caller has checked what they hold).
inline std::string to_string(std::span<const std::uint8_t> bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

} // namespace kestrova::replay
