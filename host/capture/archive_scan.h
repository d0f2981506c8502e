#pragma once

// Finds a ZIP local file header by name in a file read front to back in chunks, without the
// central directory: a finished replay archive is read the same way as the file grows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct LocalEntry {
    std::uint64_t data_offset = 0; // file offset of the entry's first data byte
    std::uint16_t method = 0;      // 0: stored
    std::uint32_t compressed_size = 0;
};

class LocalHeaderScanner {
public:
    static constexpr std::size_t header_size = 30;
    static constexpr std::uint32_t signature = 0x04034B50;

    explicit LocalHeaderScanner(std::string_view entry_name) : entry_name_(entry_name) {}

    // Scans the next bytes of the file. Every byte that could not be scanned yet (the tail of a
    // header, its name or extra field cut by the chunk's end) is kept for the next call, so a
    // header that straddles two chunks is found. Returns the entry once its header is complete.
    std::optional<LocalEntry> feed(std::span<const unsigned char> chunk);

    // Bytes kept back from the chunks fed so far.
    [[nodiscard]] std::size_t pending() const noexcept { return buffer_.size(); }

private:
    std::string entry_name_;
    std::vector<unsigned char> buffer_;
    std::uint64_t buffer_offset_ = 0; // file offset of buffer_[0]
};

} // namespace kestrova
