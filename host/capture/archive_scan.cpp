/*
 * Searches a byte stream that arrives in chunks for the ZIP local header of one named entry. Each
 * call appends its chunk to the bytes kept earlier, walks them from the front, then drops what it
 * has passed and advances the buffer's file offset by the same amount. Chunks must therefore come
 * in order and without gaps, or the returned offset would be wrong.
 */
#include "capture/archive_scan.h"

#include <algorithm>

namespace kestrova {
namespace {

std::uint32_t read_u16(const unsigned char* at) noexcept {
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8);
}

std::uint32_t read_u32(const unsigned char* at) noexcept {
    return read_u16(at) | (read_u16(at + 2) << 16);
}

} // namespace

std::optional<LocalEntry> LocalHeaderScanner::feed(std::span<const unsigned char> chunk) {
    buffer_.insert(buffer_.end(), chunk.begin(), chunk.end());
    const std::size_t size = buffer_.size();
    const unsigned char* const bytes = buffer_.data();
    std::size_t position = 0;
    // position never exceeds size, so the subtraction cannot wrap; up to 29 trailing bytes wait
    // for the next chunk.
    while (size - position >= header_size) {
        const unsigned char* const header = bytes + position;
        if (read_u32(header) != signature) {
            ++position;
            continue;
        }
        const std::size_t name_length = read_u16(header + 26);
        const std::size_t extra_length = read_u16(header + 28);
        // A header at position 0 with a 14-byte name and no extra field puts the data at 30 + 14 =
        // 44.
        const std::size_t data_start = position + header_size + name_length + extra_length;
        if (data_start > size) {
            break; // the rest of this header comes with the next chunk
        }
        const std::string_view name(reinterpret_cast<const char*>(header + header_size), name_length);
        if (name == entry_name_) {
            return LocalEntry{buffer_offset_ + data_start, static_cast<std::uint16_t>(read_u16(header + 8)),
                              read_u32(header + 18)};
        }
        // Only the header is skipped; the entry's data is then searched byte by byte for the next
        // signature.
        position = data_start;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(position));
    buffer_offset_ += position;
    return std::nullopt;
}

} // namespace kestrova
