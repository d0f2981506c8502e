#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "io/read_only_file.h"

namespace kestrova::replay {

namespace {

// The code is a parameter so that errno is read at the call, before the string work here could
// change it.
ReplayError system_error(const char* what, int code) {
    return {IoError{std::string(what) + ": " + std::generic_category().message(code)}};
}

} // namespace

std::expected<ReadOnlyFile, ReplayError> ReadOnlyFile::open(const std::filesystem::path& path) {
    // non-blocking, so that a FIFO without a writer cannot hold the open; dropped once the file is
    // known to be a regular one
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::unexpected(system_error("cannot open file", errno));
    }
    // From here `file` owns the descriptor, so each error return below closes it.
    ReadOnlyFile file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return std::unexpected(system_error("cannot open file", errno));
    }
    // a device or a pipe has no end that the readers could rely on (/dev/zero never ends)
    if (!S_ISREG(info.st_mode)) {
        return std::unexpected(ReplayError{IoError{kNotRegularFileMessage}});
    }
    // Clears just the one flag and writes the others back as they were.
    if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return std::unexpected(system_error("cannot open file", errno));
    }
    return file;
}

void ReadOnlyFile::close() noexcept {
    // A moved-from object holds kInvalid, so its destructor closes nothing.
    if (handle_ != kInvalid) {
        ::close(handle_);
        handle_ = kInvalid;
    }
}

std::expected<std::size_t, ReplayError> ReadOnlyFile::read(std::span<std::uint8_t> out) {
    while (true) {
        ssize_t n = ::read(handle_, out.data(), out.size());
        if (n >= 0) {
            // An empty `out` also gives 0, which a caller would take for the end of the file.
            return static_cast<std::size_t>(n);
        }
        // A signal that arrives before any byte was read is no failure: the call is repeated.
        if (errno != EINTR) {
            return std::unexpected(system_error("cannot read file", errno));
        }
    }
}

std::expected<void, ReplayError> ReadOnlyFile::seek(std::uint64_t offset) {
    if (::lseek(handle_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        return std::unexpected(system_error("cannot read file", errno));
    }
    return {};
}

std::expected<void, ReplayError> ReadOnlyFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        // pread may return less than asked. For 10 bytes at offset 100, a first result of 6 makes
        // the next call ask for 4 bytes at 106.
        ssize_t n = ::pread(handle_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::unexpected(system_error("cannot read file", errno));
        }
        if (n == 0) {
            return std::unexpected(ReplayError::short_read());
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

std::expected<std::uint64_t, ReplayError> ReadOnlyFile::size() const {
    struct stat info {};
    if (::fstat(handle_, &info) != 0) {
        return std::unexpected(system_error("cannot read file size", errno));
    }
    return static_cast<std::uint64_t>(info.st_size);
}

// Linux lets any process shrink a file while another has it mapped, and a mapped page past the new
// end then faults with SIGBUS inside the decoder. Catching that signal would mean jumping out of the
// decoder past its destructors, and a read lease that keeps writers away ends the holder with SIGIO
// when a writer waits; so here the walk reads through its window instead, where a shrunk file only
// ends the read early. Windows refuses to shrink a file while a view of it is mapped.
std::optional<MappedView> MappedView::map(const ReadOnlyFile&, std::uint64_t, std::uint64_t) {
    return std::nullopt;
}

void MappedView::unmap() noexcept {
    data_ = nullptr;
}

} // namespace kestrova::replay
