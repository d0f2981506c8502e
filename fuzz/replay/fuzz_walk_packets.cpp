// The walk from a file: the input is written to a file of this process and walked from there,
// which must give what the walk over the same bytes in memory gives.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <kestrova/replay/reader.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // one scratch file per process, removed when the fuzzer exits
    static const struct Scratch {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("kestrova-fuzz-walk-" + std::to_string(::getpid()) + ".wotreplay");
        ~Scratch() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } scratch;
    const std::filesystem::path& path = scratch.path;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        return 0;
    }
    const bool written = std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    if (!written) {
        return 0;
    }
    auto from_file = kestrova::replay::walk_packets(path);
    auto from_memory = kestrova::replay::walk_packets(std::span<const std::uint8_t>(data, size));
    if (from_file.has_value() != from_memory.has_value() ||
        (from_file ? from_file->size() != from_memory->size() : from_file.error() != from_memory.error())) {
        __builtin_trap();
    }
    return 0;
}
