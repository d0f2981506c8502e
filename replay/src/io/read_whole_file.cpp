/*
 * Holds the steps behind WholeFileReader::read(), which calls read_chunk() until it returns 0. The
 * first call sizes the buffer, and later calls append to it and enlarge it when it is full.
 */
#include <algorithm>
#include <cstring>

#include "io/read_only_file.h"

namespace kestrova::replay {

std::expected<ReadOnlyFile, ReplayError> WholeFileReader::start(const std::filesystem::path& path) {
    return ReadOnlyFile::open(path);
}

std::expected<std::size_t, ReplayError> WholeFileReader::read_chunk(ReadOnlyFile& file, FileBytes& out,
                                                                    Progress& progress) {
    std::size_t& capacity = progress.capacity;
    if (!out.data_) {
        auto size = file.size();
        if (!size) {
            return std::unexpected(size.error());
        }
        // one byte more than the size seen, so that the end is found without growing
        progress.opened_size = *size;
        // For a 100-byte file the capacity is 101: one read brings 100 bytes, and the next asks
        // for the spare byte and gets 0.
        capacity = static_cast<std::size_t>(*size) + 1;
        out.data_ = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    }
    // This must come before the read: a full buffer would leave an empty span, whose count of 0
    // looks like the end.
    if (out.size_ == capacity) {
        // a live recording grew while we read it
        const std::size_t larger = capacity + capacity / 2 + kChunkSize;
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(larger);
        std::memcpy(grown.get(), out.data_.get(), out.size_);
        out.data_ = std::move(grown);
        capacity = larger;
    }
    auto got = file.read({out.data_.get() + out.size_, std::min(kChunkSize, capacity - out.size_)});
    if (!got) {
        return std::unexpected(got.error());
    }
    out.size_ += *got;
    return *got;
}

} // namespace kestrova::replay
