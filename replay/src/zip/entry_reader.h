#pragma once

#include <memory>
#include <vector>

#include <kestrova/replay/reader.h>

#include "zip/central_directory.h"

namespace kestrova::replay::zip {

// The decompressed bytes of one entry as a sequential source. It never yields more than the
// declared size, and checks the size and CRC-32 when the data ends.
class EntryReader final : public ByteSource {
public:
    static std::expected<EntryReader, ReplayError> open(RandomAccessInput& input, const EntryLocation& entry);

    EntryReader(EntryReader&&) noexcept;
    EntryReader& operator=(EntryReader&&) noexcept;
    ~EntryReader() override;

    std::expected<std::size_t, ReplayError> read(std::span<std::uint8_t> out) override;
    // The declared size is the archive's word and may be a lie; what the compressed bytes can
    // expand to is bounded by the file itself, and what is promised ahead by a fixed amount or by
    // what has arrived so far.
    std::optional<std::uint64_t> size_hint() const override;

private:
    struct Inflater;
    EntryReader(RandomAccessInput& input, const EntryLocation& entry, std::unique_ptr<Inflater> inflater);

    std::expected<void, ReplayError> fetch_input();
    std::expected<std::size_t, ReplayError> finish();

    RandomAccessInput* input_;
    EntryLocation entry_;
    std::unique_ptr<Inflater> inflater_; // absent for stored entries
    std::vector<std::uint8_t> chunk_;
    std::uint64_t fetched_ = 0;  // compressed bytes read from the input
    std::uint64_t produced_ = 0; // bytes handed out
    std::uint32_t crc_ = 0;
    bool inflated_all_ = false; // the deflate stream reached its end
    bool ended_ = false;
};

} // namespace kestrova::replay::zip
