#include "models/data/read_only_file.h"

namespace kestrova::replay {

std::expected<std::vector<std::uint8_t>, ReplayError> read_whole_file(const std::filesystem::path& path) {
    auto file = ReadOnlyFile::open(path);
    if (!file) {
        return std::unexpected(file.error());
    }
    auto size = file->size();
    if (!size) {
        return std::unexpected(size.error());
    }
    // a live recording may grow while we read, so read to the end rather than to the size seen
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*size) + 1);
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            bytes.resize(bytes.size() + bytes.size() / 2 + 4096);
        }
        auto got = file->read(std::span(bytes).subspan(filled));
        if (!got) {
            return std::unexpected(got.error());
        }
        if (*got == 0) {
            break;
        }
        filled += *got;
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace kestrova::replay
