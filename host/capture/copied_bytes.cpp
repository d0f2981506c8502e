/*
 * Tracks how much of a stream has been copied and what it began with, and provides the output
 * file, its folder and the decoding of the kept bytes. The kept header fills over several calls if
 * the first reads are small.
 */
#include "capture/copied_bytes.h"

#include <algorithm>
#include <climits>
#include <system_error>

#include "log/host_log.h"

namespace kestrova {

void CopiedBytes::note(std::span<const unsigned char> bytes) noexcept {
    // Chunks of 3 and then 10 bytes keep 3 and 5; later calls keep none, while count still grows
    // by the full size.
    const std::size_t take = std::min(bytes.size(), header.size() - header_size);
    std::copy_n(bytes.begin(), take, header.begin() + static_cast<std::ptrdiff_t>(header_size));
    header_size += take;
    count += bytes.size();
}

win32::UniqueFile create_output_file(const std::filesystem::path& path) noexcept {
    return win32::UniqueFile(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool create_folders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A folder that already exists makes create_directories return false without an error, so the
    // error code is tested and not the result.
    if (error) {
        log_to_file(L"create_directories " + folder.wstring() + L" failed: " + from_utf8(error.message()));
        return false;
    }
    return true;
}

std::optional<std::uint32_t> magic_of(std::span<const unsigned char> header) noexcept {
    if (header.size() < 4) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(header[0]) | (static_cast<std::uint32_t>(header[1]) << 8) |
           (static_cast<std::uint32_t>(header[2]) << 16) | (static_cast<std::uint32_t>(header[3]) << 24);
}

} // namespace kestrova
