#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <kestrova/replay/error.h>

namespace kestrova::replay {

inline constexpr const char* kNotRegularFileMessage = "cannot open file: not a regular file";

// Owns one file opened for reading. The game holds its live recording open for writing, so the
// file is opened sharing read, write and delete access with every other process.
class ReadOnlyFile {
public:
    // Only a regular file opens: anything else is refused with kNotRegularFileMessage.
    static std::expected<ReadOnlyFile, ReplayError> open(const std::filesystem::path& path);

    ReadOnlyFile(ReadOnlyFile&& other) noexcept : handle_(std::exchange(other.handle_, kInvalid)) {}
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, kInvalid);
        }
        return *this;
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile() { close(); }

    // Reads at the current position; returns the count, 0 at the end of the file.
    std::expected<std::size_t, ReplayError> read(std::span<std::uint8_t> out);
    // Moves the position that read() reads at.
    std::expected<void, ReplayError> seek(std::uint64_t offset);
    // Reads exactly out.size() bytes at `offset` (the short-read error when the file is shorter).
    std::expected<void, ReplayError> read_at(std::uint64_t offset, std::span<std::uint8_t> out);
    std::expected<std::uint64_t, ReplayError> size() const;

private:
    friend class MappedView;
#ifdef _WIN32
    using Handle = void*;
    static inline const Handle kInvalid = reinterpret_cast<Handle>(static_cast<std::intptr_t>(-1));
#else
    using Handle = int;
    static constexpr Handle kInvalid = -1;
#endif
    explicit ReadOnlyFile(Handle handle) : handle_(handle) {}
    void close() noexcept;

    Handle handle_ = kInvalid;
};

// A stretch of an open file mapped read-only into memory, so that a reader can look at its bytes in
// place instead of copying them into a buffer of its own.
class MappedView {
public:
    // `length` bytes of `file` from `offset`, a multiple of the system's allocation granularity
    // (64 KB on Windows); nothing when the system does not map them (an empty stretch, one past the
    // address space or past the file's end, a file system without mappings, and always on Linux,
    // where another process may shrink a mapped file): the caller then reads instead.
    static std::optional<MappedView> map(const ReadOnlyFile& file, std::uint64_t offset,
                                         std::uint64_t length);

    MappedView(MappedView&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    MappedView& operator=(MappedView&& other) noexcept {
        if (this != &other) {
            unmap();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    ~MappedView() { unmap(); }

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

private:
    MappedView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    void unmap() noexcept;

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// A file's bytes in one buffer that is not cleared before it is filled.
class FileBytes {
public:
    std::span<const std::uint8_t> bytes() const { return {data_.get(), size_}; }

private:
    friend class WholeFileReader;
    std::unique_ptr<std::uint8_t[]> data_;
    std::size_t size_ = 0;
};

// Reads a whole file into one buffer, to its end even if it grew since it was opened. After each
// chunk, `on_chunk` sees everything read so far and the size the file had when it was opened, so
// that work on the first bytes can proceed while they are still in the cache.
class WholeFileReader {
public:
    static constexpr std::size_t kChunkSize = 256 * 1024;

    template <class OnChunk>
    static std::expected<FileBytes, ReplayError> read(const std::filesystem::path& path, OnChunk on_chunk) {
        auto file = start(path);
        if (!file) {
            return std::unexpected(file.error());
        }
        FileBytes out;
        Progress progress;
        while (true) {
            auto got = read_chunk(*file, out, progress);
            if (!got) {
                return std::unexpected(got.error());
            }
            if (*got == 0) {
                return out;
            }
            on_chunk(out.bytes(), progress.opened_size);
        }
    }

private:
    struct Progress {
        std::size_t capacity = 0;
        std::uint64_t opened_size = 0;
    };
    static std::expected<ReadOnlyFile, ReplayError> start(const std::filesystem::path& path);
    static std::expected<std::size_t, ReplayError> read_chunk(ReadOnlyFile& file, FileBytes& out,
                                                              Progress& progress);
};

inline std::expected<FileBytes, ReplayError> read_whole_file(const std::filesystem::path& path) {
    return WholeFileReader::read(path, [](std::span<const std::uint8_t>, std::uint64_t) {});
}

} // namespace kestrova::replay
