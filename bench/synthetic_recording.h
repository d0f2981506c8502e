#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace kestrova::bench {

struct Recording {
    std::vector<std::uint8_t> bytes;
    std::size_t packets = 0;
    std::size_t roster_packets = 0;
};

// A recording of about `target_size` bytes shaped like a real battle: the header and roster
// packets of `roster_source` (a recording of our own fixtures), spread among many packets of other
// types and methods with a spread of sizes, mostly small.
Recording synthetic_recording(const std::filesystem::path& roster_source, std::size_t target_size);

} // namespace kestrova::bench
