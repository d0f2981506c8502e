#pragma once

// What the live copy and the archive extraction share: writing whole chunks to a new file and
// keeping the first bytes of the stream for the magic check.

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "win32/handles.h"

namespace kestrova {

struct CopiedBytes {
    static constexpr std::size_t header_bytes_kept = 8;

    std::uint64_t count = 0;
    std::array<unsigned char, header_bytes_kept> header{};
    std::size_t header_size = 0;
    bool write_failed = false;

    // Counts bytes written, keeping the first eight.
    void note(std::span<const unsigned char> bytes) noexcept;
    [[nodiscard]] std::span<const unsigned char> header_bytes() const noexcept {
        return {header.data(), header_size};
    }
};

// The read and write size of every copy: large enough for few calls, small enough to keep the
// game's writes flowing meanwhile.
inline constexpr DWORD copy_chunk_size = 4 * 1024 * 1024;

// A binary output file, replacing an old one; invalid when it cannot be created.
win32::UniqueFile create_output_file(const std::filesystem::path& path) noexcept;

// Creates a folder with its missing parents; false (and a log line naming the folder) when it cannot.
bool create_folders(const std::filesystem::path& folder);

// The first four bytes as a little-endian number; nothing when there are fewer.
std::optional<std::uint32_t> magic_of(std::span<const unsigned char> header) noexcept;

// The magic number at the start of every recording stream.
inline constexpr std::uint32_t recording_magic = 0x12345678;

} // namespace kestrova
