/*
 * Opens, reads, sizes and maps regular files through the Win32 API, turning failed file calls into
 * ReplayError values that carry the system's message. An opened handle belongs to one
 * ReadOnlyFile, which closes it on destruction or when another file is moved in. Sequential reads
 * use the handle's own position, while positioned reads pass their offset with each call. Mapping
 * is optional: a stretch that cannot be mapped gives nothing instead of an error, and the caller
 * reads it.
 */
#include <windows.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "io/read_only_file.h"

namespace kestrova::replay {

namespace {

ReplayError system_error(const char* what, DWORD code) {
    return {IoError{std::string(what) + ": " + std::system_category().message(static_cast<int>(code))}};
}

// ReadFile takes at most a DWORD per call
DWORD chunk_size(std::size_t wanted) {
    // The cap is applied before the cast: 4 GiB cast straight to a DWORD would become 0, and a
    // zero-byte read looks like the end of the file. Callers must therefore accept a count below
    // what they asked for.
    return static_cast<DWORD>(std::min<std::size_t>(wanted, 1u << 30));
}

} // namespace

std::expected<ReadOnlyFile, ReplayError> ReadOnlyFile::open(const std::filesystem::path& path) {
    HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Saved before the attribute query below, which can overwrite the thread's last error.
        const DWORD error = ::GetLastError();
        // a folder refuses a plain open with "access denied", which would send the user after rights
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return std::unexpected(ReplayError{IoError{kNotRegularFileMessage}});
        }
        return std::unexpected(system_error("cannot open file", error));
    }
    // Takes ownership before the type check, so that the refusal below also closes the handle.
    ReadOnlyFile file(handle);
    // a console, a pipe or a device (CON, NUL, \\.\pipe\...) has no end that the readers could rely on
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        return std::unexpected(ReplayError{IoError{kNotRegularFileMessage}});
    }
    return file;
}

void ReadOnlyFile::close() noexcept {
    if (handle_ != kInvalid) {
        ::CloseHandle(handle_);
        handle_ = kInvalid;
    }
}

std::expected<std::size_t, ReplayError> ReadOnlyFile::read(std::span<std::uint8_t> out) {
    DWORD got = 0;
    // At the end of the file this succeeds with a count of 0, which is how callers learn that the
    // data is over.
    if (!::ReadFile(handle_, out.data(), chunk_size(out.size()), &got, nullptr)) {
        return std::unexpected(system_error("cannot read file", ::GetLastError()));
    }
    return got;
}

std::expected<void, ReplayError> ReadOnlyFile::seek(std::uint64_t offset) {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN)) {
        return std::unexpected(system_error("cannot read file", ::GetLastError()));
    }
    return {};
}

std::expected<void, ReplayError> ReadOnlyFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // The handle is synchronous, so ReadFile waits despite the OVERLAPPED, and it also moves
        // the position that read() uses; seek before going back to sequential reads.
        OVERLAPPED at{};
        const std::uint64_t position = offset + done;
        // The offset travels in two halves: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD got = 0;
        if (!::ReadFile(handle_, out.data() + done, chunk_size(out.size() - done), &got, &at)) {
            const DWORD code = ::GetLastError();
            // With an explicit offset, reading at or past the end fails with this code instead of
            // succeeding with 0 bytes.
            if (code == ERROR_HANDLE_EOF) {
                return std::unexpected(ReplayError::short_read());
            }
            return std::unexpected(system_error("cannot read file", code));
        }
        if (got == 0) {
            return std::unexpected(ReplayError::short_read());
        }
        done += got;
    }
    return {};
}

std::expected<std::uint64_t, ReplayError> ReadOnlyFile::size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size)) {
        return std::unexpected(system_error("cannot read file size", ::GetLastError()));
    }
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<MappedView> MappedView::map(const ReadOnlyFile& file, std::uint64_t offset,
                                          std::uint64_t length) {
    // A zero length must stop here, since MapViewOfFile takes 0 to mean everything up to the end
    // of the mapping.
    if (length == 0 || length > std::numeric_limits<SIZE_T>::max()) {
        return std::nullopt;
    }
    // a read-only mapping cannot reach past the file's end: the system refuses it
    const std::uint64_t end = offset + length;
    // The mapping's size counts from the start of the file, not from `offset`: 100 bytes at 65536
    // need a mapping of 65636.
    HANDLE mapping = ::CreateFileMappingW(file.handle_, nullptr, PAGE_READONLY, static_cast<DWORD>(end >> 32),
                                          static_cast<DWORD>(end), nullptr);
    if (mapping == nullptr) {
        return std::nullopt;
    }
    // the view holds the section: the mapping's own handle is not needed past this
    void* data = ::MapViewOfFile(mapping, FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                                 static_cast<DWORD>(offset), static_cast<SIZE_T>(length));
    ::CloseHandle(mapping);
    if (data == nullptr) {
        return std::nullopt;
    }
    return MappedView(static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(length));
}

void MappedView::unmap() noexcept {
    // A moved-from view holds null, so only the view that took over the address unmaps it.
    if (data_ != nullptr) {
        ::UnmapViewOfFile(data_);
        data_ = nullptr;
    }
}

} // namespace kestrova::replay
