// The walk from a file: the input is written to a file of this process and walked from there,
// which must give what the walk over the same bytes in memory gives.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include <kestrova/replay/reader.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One in-memory file per process, rewritten for each input and opened by its path as the walk
    // opens any file: a file on disk would cost its file system's work at every input.
    static const struct Scratch {
        int fd = ::memfd_create("kestrova-fuzz-walk", MFD_CLOEXEC);
        std::filesystem::path path = "/proc/self/fd/" + std::to_string(fd);
    } scratch;
    if (scratch.fd < 0 || ::ftruncate(scratch.fd, static_cast<off_t>(size)) != 0 ||
        ::pwrite(scratch.fd, data, size, 0) != static_cast<ssize_t>(size)) {
        __builtin_trap(); // the harness itself failed: no input would be walked from a file
    }
    auto from_file = kestrova::replay::walk_packets(scratch.path);
    auto from_memory = kestrova::replay::walk_packets(std::span<const std::uint8_t>(data, size));
    if (from_file.has_value() != from_memory.has_value() ||
        (from_file ? from_file->size() != from_memory->size() : from_file.error() != from_memory.error())) {
        __builtin_trap();
    }
    for (std::size_t i = 0; from_file && i < from_file->size(); ++i) {
        const auto& a = (*from_file)[i];
        const auto& b = (*from_memory)[i];
        if (a.payload.index() != b.payload.index() ||
            std::bit_cast<std::uint32_t>(a.clock) != std::bit_cast<std::uint32_t>(b.clock)) {
            __builtin_trap();
        }
    }
    return 0;
}
