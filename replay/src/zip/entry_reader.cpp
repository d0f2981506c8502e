#include "zip/entry_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <zlib.h>

namespace kestrova::replay::zip {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
// deflate cannot expand its input more than this (258 bytes per 2-bit code, rounded up)
constexpr std::uint64_t kMaxDeflateRatio = 1032;
// what is reserved ahead on the directory's word alone, before the data has shown its size
constexpr std::uint64_t kHintAhead = 64 << 20;

std::unexpected<ReplayError> bad(const char* what) {
    return std::unexpected(ReplayError{IoError{std::string("zip: ") + what}});
}

} // namespace

// Owns one raw-deflate z_stream.
struct EntryReader::Inflater {
    z_stream stream{};
    bool initialised = false;

    Inflater() {
        // negative window bits: raw deflate, as ZIP stores it, without a zlib header
        initialised = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
    }
    ~Inflater() {
        if (initialised) {
            inflateEnd(&stream);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

EntryReader::EntryReader(RandomAccessInput& input, const EntryLocation& entry,
                         std::unique_ptr<Inflater> inflater)
    : input_(&input), entry_(entry), inflater_(std::move(inflater)) {}

EntryReader::EntryReader(EntryReader&&) noexcept = default;
EntryReader& EntryReader::operator=(EntryReader&&) noexcept = default;
EntryReader::~EntryReader() = default;

std::expected<EntryReader, ReplayError> EntryReader::open(RandomAccessInput& input,
                                                          const EntryLocation& entry) {
    std::unique_ptr<Inflater> inflater;
    if (entry.method == Method::deflated) {
        inflater = std::make_unique<Inflater>();
        if (!inflater->initialised) {
            return bad("cannot start inflating");
        }
    }
    return EntryReader(input, entry, std::move(inflater));
}

std::optional<std::uint64_t> EntryReader::size_hint() const {
    // 32-bit sizes: the product cannot overflow
    const std::uint64_t bound = std::uint64_t{entry_.compressed_size} * (inflater_ ? kMaxDeflateRatio : 1);
    const std::uint64_t expected = std::min<std::uint64_t>(entry_.uncompressed_size, bound);
    // even the deflate bound of a few megabytes is gigabytes: promise no more than a fixed amount,
    // or as much again as has really arrived, so that storage grows with the data, not the claim
    return std::min(expected - std::min(produced_, expected), std::max(kHintAhead, produced_));
}

std::expected<void, ReplayError> EntryReader::fetch_input() {
    const std::uint64_t left = entry_.compressed_size - fetched_;
    chunk_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunkSize)));
    if (auto ok = input_->read_at(entry_.data_offset + fetched_, chunk_); !ok) {
        return std::unexpected(ok.error());
    }
    fetched_ += chunk_.size();
    return {};
}

std::expected<std::size_t, ReplayError> EntryReader::finish() {
    ended_ = true;
    if (produced_ != entry_.uncompressed_size) {
        return std::unexpected(ReplayError{
            IoError{"zip: the entry's size does not match its directory: " + std::to_string(produced_) +
                    " bytes, " + std::to_string(entry_.uncompressed_size) + " declared"}});
    }
    if (crc_ != entry_.crc32) {
        return bad("entry CRC-32 mismatch");
    }
    return 0;
}

std::expected<std::size_t, ReplayError> EntryReader::read(std::span<std::uint8_t> out) {
    if (ended_ || out.empty()) {
        return 0;
    }
    // never more than the declared size, whatever the compressed data would expand to
    const std::uint64_t allowed = entry_.uncompressed_size - produced_;
    if (allowed == 0) {
        return finish();
    }
    out = out.first(static_cast<std::size_t>(std::min<std::uint64_t>({out.size(), allowed, 1u << 30})));

    std::size_t written = out.size();
    if (!inflater_) {
        if (auto ok = input_->read_at(entry_.data_offset + produced_, out); !ok) {
            return std::unexpected(ok.error());
        }
    } else {
        if (inflated_all_) {
            return finish(); // the deflate data ended before the declared size
        }
        z_stream& z = inflater_->stream;
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        while (z.avail_out == out.size()) {
            if (z.avail_in == 0) {
                if (fetched_ == entry_.compressed_size) {
                    return bad("deflate data ends early");
                }
                if (auto ok = fetch_input(); !ok) {
                    return std::unexpected(ok.error());
                }
                z.next_in = chunk_.data();
                z.avail_in = static_cast<uInt>(chunk_.size());
            }
            const int status = inflate(&z, Z_NO_FLUSH);
            if (status == Z_STREAM_END) {
                inflated_all_ = true;
                break;
            }
            if (status != Z_OK) {
                return bad("corrupt deflate data");
            }
        }
        written = out.size() - z.avail_out;
        if (written == 0) {
            return finish();
        }
    }
    crc_ = static_cast<std::uint32_t>(crc32(crc_, out.data(), static_cast<uInt>(written)));
    produced_ += written;
    return written;
}

} // namespace kestrova::replay::zip
