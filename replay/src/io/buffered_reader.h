#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include <kestrova/replay/reader.h>

namespace kestrova::replay {

// Exact-length reads over a sequential source, through blocks that are never written over while a
// packet still holds a slice of them: a read that keeps its packets gets their payloads without a
// copy, and one that keeps nothing runs in one small block that it reuses.
class BufferedReader {
public:
    enum class Blocks {
        kWholeInput, // sized for all the source says it holds: what is kept is read once, in place
        kWindow,     // a window that slides over the input: what is dropped is written over
    };
    // Each request to the source is for `request_size` bytes, or for a little more than the source
    // says it still holds when that is less.
    BufferedReader(ByteSource& source, Blocks blocks, std::size_t request_size);
    BufferedReader(const BufferedReader&) = delete;
    BufferedReader& operator=(const BufferedReader&) = delete;
    ~BufferedReader();

    // The next `length` bytes, left unread; or the short-read error at the end of the data, or the
    // source's error. Storage grows with the data that actually arrives, so a declared length larger
    // than the input never allocates more than the input holds.
    std::expected<std::span<const std::uint8_t>, ReplayError> peek(std::size_t length) {
        if (available() >= length) {
            return buffered().first(length);
        }
        return read_more(length);
    }
    // Marks `length` bytes read; at most what the last peek made available.
    void consume(std::size_t length) {
        pos_ += length;
        consumed_ += length;
    }

    std::expected<void, ReplayError> read_exact(std::span<std::uint8_t> out);
    std::expected<void, ReplayError> read_owned(std::size_t length, std::vector<std::uint8_t>& out);
    // A packet's bytes as a slice of the block they were read into.
    std::expected<void, ReplayError> read_payload(std::size_t length, PayloadBytes& out) {
        auto bytes = peek(length);
        if (!bytes) {
            return std::unexpected(bytes.error());
        }
        out = PayloadBytes::slice(*block_, pos_, length);
        consume(length);
        return {};
    }
    std::expected<void, ReplayError> skip(std::size_t length);

    // Bytes read so far, i.e. the stream offset of the next byte.
    std::uint64_t offset() const { return consumed_; }
    // The bytes at the read position that are already buffered.
    std::span<const std::uint8_t> buffered() const {
        return block_ ? std::span<const std::uint8_t>(block_->data() + pos_, available())
                      : std::span<const std::uint8_t>();
    }
    // The last failure was the end of the source's data, not a fault of the source (I/O, an archive
    // entry that fails its check).
    bool at_clean_end() const { return source_ended_; }

private:
    // peek when the buffered bytes are too few: reads from the source until they are enough
    std::expected<std::span<const std::uint8_t>, ReplayError> read_more(std::size_t length);
    // Room for one more request after the unread bytes, and, when `length` of them are wanted, for
    // as many of those as the source says it can still deliver.
    void make_room(std::size_t length);
    std::size_t available() const { return end_ - pos_; }

    ByteSource& source_;
    Blocks blocks_;
    std::size_t request_size_;
    std::size_t request_ = 0; // for the current block
    SharedBlock* block_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t consumed_ = 0;
    bool source_ended_ = false;
};

} // namespace kestrova::replay
