#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include <kestrova/replay/reader.h>

namespace kestrova::replay {

// Exact-length reads over a sequential source, through one buffer, so that reading field by
// field does not cost a system call per field.
class BufferedReader {
public:
    explicit BufferedReader(ByteSource& source);

    // Fills `out` completely or fails (the short-read error at the end of the data).
    std::expected<void, ReplayError> read_exact(std::span<std::uint8_t> out);
    // Reads `length` bytes into `out`. Storage grows with the data that actually arrives, so a
    // declared length larger than the input never allocates more than the input holds.
    std::expected<void, ReplayError> read_owned(std::size_t length, std::vector<std::uint8_t>& out);
    // The same for a packet's bytes, written straight into their final storage when the source's
    // size hint says it can hold them: a declared length larger than the input allocates at most
    // one buffer's worth beyond what the input can deliver.
    std::expected<void, ReplayError> read_payload(std::size_t length, PayloadBytes& out);
    std::expected<void, ReplayError> skip(std::size_t length);

    // Bytes handed out so far, i.e. the stream offset of the next byte.
    std::uint64_t offset() const { return consumed_; }
    // The source reported the end of its data and every buffered byte is read. A short read that
    // fails without this was a fault of the source (I/O, an archive entry that fails its check).
    bool at_clean_end() const { return source_ended_ && available() == 0; }

private:
    // Makes at least one byte available, or fails: the short-read error at the end of the data.
    std::expected<void, ReplayError> fill();
    // Up to `wanted` buffered bytes, marked as read.
    std::span<const std::uint8_t> consume(std::size_t wanted);
    std::size_t available() const { return end_ - pos_; }

    ByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t consumed_ = 0;
    bool source_ended_ = false;
};

} // namespace kestrova::replay
