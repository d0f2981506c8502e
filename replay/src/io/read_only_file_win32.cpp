#include <windows.h>

#include <algorithm>
#include <system_error>

#include "io/read_only_file.h"

namespace kestrova::replay {

namespace {

ReplayError system_error(const char* what, DWORD code) {
    return {IoError{std::string(what) + ": " + std::system_category().message(static_cast<int>(code))}};
}

// ReadFile takes at most a DWORD per call
DWORD chunk_size(std::size_t wanted) {
    return static_cast<DWORD>(std::min<std::size_t>(wanted, 1u << 30));
}

} // namespace

std::expected<ReadOnlyFile, ReplayError> ReadOnlyFile::open(const std::filesystem::path& path) {
    HANDLE handle =
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::unexpected(system_error("cannot open file", ::GetLastError()));
    }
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
    if (!::ReadFile(handle_, out.data(), chunk_size(out.size()), &got, nullptr)) {
        return std::unexpected(system_error("cannot read file", ::GetLastError()));
    }
    return got;
}

std::expected<void, ReplayError> ReadOnlyFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + done;
        at.Offset = static_cast<DWORD>(position);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD got = 0;
        if (!::ReadFile(handle_, out.data() + done, chunk_size(out.size() - done), &got, &at)) {
            const DWORD code = ::GetLastError();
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

} // namespace kestrova::replay
