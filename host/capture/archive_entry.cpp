/*
 * Pulls one uncompressed entry out of an open ZIP archive into a file of its own. The archive is
 * scanned from its front for the entry's local header, the data is copied from the offset found
 * into a ".tmp" file, and that file gets its final name only after its first bytes match the
 * recording magic. The scan and the copy share one handle and one buffer, so each sets the file
 * position itself before it reads.
 */
#include "capture/archive_entry.h"

#include <memory>

#include "capture/archive_scan.h"
#include "capture/copied_bytes.h"
#include "capture/live_copy.h"
#include "log/host_log.h"
#include "win32/file_system.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t stored = 0;

std::optional<LocalEntry> find_entry(HANDLE archive, unsigned char* buffer) {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(archive, start, nullptr, FILE_BEGIN)) {
        return std::nullopt;
    }
    LocalHeaderScanner scanner("data.wotreplay");
    for (;;) {
        DWORD n = 0;
        if (!::ReadFile(archive, buffer, copy_chunk_size, &n, nullptr) || n == 0) {
            return std::nullopt;
        }
        // The entry carries an absolute file offset, so it does not matter how far past the header
        // this read went.
        if (const auto entry = scanner.feed({buffer, n})) {
            return entry;
        }
    }
}

// Copies the entry's bytes, exactly its compressed size; a size of 0 (unknown in the local
// header) copies to the end of the file, which the stream reader tolerates.
CopiedBytes copy_entry(HANDLE archive, const LocalEntry& entry, HANDLE output, unsigned char* buffer) {
    CopiedBytes copied;
    LARGE_INTEGER offset{};
    offset.QuadPart = static_cast<LONGLONG>(entry.data_offset);
    if (!::SetFilePointerEx(archive, offset, nullptr, FILE_BEGIN)) {
        return copied;
    }
    const bool bounded = entry.compressed_size != 0;
    std::uint64_t remaining = entry.compressed_size;
    while (!bounded || remaining > 0) {
        // With 5 MiB left, the first full read takes 4 MiB and the second asks for just 1 MiB, so
        // bytes after the entry never reach the output.
        const DWORD wanted =
            bounded && remaining < copy_chunk_size ? static_cast<DWORD>(remaining) : copy_chunk_size;
        DWORD n = 0;
        if (!::ReadFile(archive, buffer, wanted, &n, nullptr) || n == 0) {
            break;
        }
        const std::span<const unsigned char> bytes(buffer, n);
        if (!win32::write_all(output, bytes)) {
            copied.write_failed = true;
            break;
        }
        copied.note(bytes);
        // Without a bound, remaining stays 0 and the loop ends at the end of the file or on a
        // failed read or write.
        remaining -= bounded ? n : 0;
    }
    return copied;
}

} // namespace

bool extract_archive_entry(HANDLE archive, const fs::path& destination) {
    const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(copy_chunk_size);
    const std::optional<LocalEntry> entry = find_entry(archive, buffer.get());
    // only a stored entry can be handed to the stream reader as it is
    if (!entry || entry->method != stored) {
        return false;
    }
    if (!create_folders(destination.parent_path())) {
        return false;
    }
    fs::path temporary = destination;
    temporary += L".tmp";
    CopiedBytes copied;
    {
        // The inner block closes the output before the rename or deletion below, which its sharing
        // mode would refuse while it is open.
        const win32::UniqueFile output = create_output_file(temporary);
        if (!output) {
            return false;
        }
        copied = copy_entry(archive, *entry, output.get(), buffer.get());
    }
    // Fewer than four copied bytes give an empty optional, which never equals the magic, so such a
    // copy is deleted too.
    if (!copied.write_failed && magic_of(copied.header_bytes()) == recording_magic &&
        move_or_copy_file(temporary, destination)) {
        return true;
    }
    ::DeleteFileW(temporary.c_str());
    return false;
}

} // namespace kestrova
