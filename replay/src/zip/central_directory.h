#pragma once

#include <optional>
#include <string_view>

#include "zip/random_access.h"

namespace kestrova::replay::zip {

enum class Method : std::uint16_t { stored = 0, deflated = 8 };

// Where one entry's data lies, as the central directory and its local header describe it.
struct EntryLocation {
    Method method = Method::stored;
    std::uint64_t data_offset = 0;
    std::uint32_t compressed_size = 0;
    std::uint32_t uncompressed_size = 0;
    std::uint32_t crc32 = 0;
};

// Looks up the entry whose name is exactly `name`. Nothing when the archive has no such entry; an
// error when the input is not a readable archive (no end record, a directory or local header out
// of bounds, zip64, several disks, encryption, a method other than stored and deflated).
std::expected<std::optional<EntryLocation>, ReplayError> find_entry(RandomAccessInput& input,
                                                                    std::string_view name);

} // namespace kestrova::replay::zip
