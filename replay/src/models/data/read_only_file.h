#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

#include <kestrova/replay/error.h>

namespace kestrova::replay {

// Owns one file opened for reading. The game holds its live recording open for writing, so the
// file is opened sharing read, write and delete access with every other process.
class ReadOnlyFile {
public:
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
    // Reads exactly out.size() bytes at `offset` (the short-read error when the file is shorter).
    std::expected<void, ReplayError> read_at(std::uint64_t offset, std::span<std::uint8_t> out);
    std::expected<std::uint64_t, ReplayError> size() const;

private:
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

// The whole file in one buffer, read to its end even if it grew since it was opened.
std::expected<std::vector<std::uint8_t>, ReplayError> read_whole_file(const std::filesystem::path& path);

} // namespace kestrova::replay
