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

enum class PacketSizes {
    kBattle, // mostly small, some up to 8 KB: the bytes lie mostly in the larger packets
    kDense,  // all small: as many packets as can be for the size
};

// A recording of about `target_size` bytes shaped like a real battle: the header and roster
// packets of `roster_source` (a recording of our own fixtures), spread among many packets of other
// types and methods with a spread of sizes.
Recording synthetic_recording(const std::filesystem::path& roster_source, std::size_t target_size,
                              PacketSizes sizes = PacketSizes::kBattle);

} // namespace kestrova::bench
