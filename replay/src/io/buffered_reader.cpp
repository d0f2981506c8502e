#include "io/buffered_reader.h"

#include <algorithm>
#include <cstring>

#include "bytes/byte_cursor.h"

namespace kestrova::replay {

namespace {
constexpr std::size_t kSmallestRequest = 4 * 1024;
// the most that is set aside on the source's word alone: an archive's word may be inflated, and
// a payload that the source can hold gets a block of its own size anyway
constexpr std::size_t kLargestPlannedBlock = std::size_t{64} << 20;
} // namespace

BufferedReader::BufferedReader(ByteSource& source, Blocks blocks, std::size_t request_size)
    : source_(source), blocks_(blocks), request_size_(request_size) {}

BufferedReader::~BufferedReader() {
    if (block_) {
        block_->release();
    }
}

void BufferedReader::make_room(std::size_t length) {
    const std::size_t have = available();
    const auto ahead = source_.size_hint(); // may cost a system call: asked once per block only
    // A source is not asked for much more than it says it holds: a short input gets a small block.
    // The request stays larger than what such a source can deliver, so that it returns what it
    // would have returned to a full request.
    // (a reader made for requests smaller than the smallest keeps its own size)
    request_ = ahead ? static_cast<std::size_t>(std::clamp<std::uint64_t>(
                           *ahead + 1, std::min(kSmallestRequest, request_size_), request_size_))
                     : request_size_;
    std::size_t more = 0; // bytes after the unread ones that the block is made for
    if (blocks_ == Blocks::kWholeInput && ahead) {
        const std::size_t grown = block_ ? 2 * block_->capacity() : 0;
        more =
            static_cast<std::size_t>(std::min<std::uint64_t>(*ahead, std::max(kLargestPlannedBlock, grown)));
    }
    if (length > have) {
        const std::size_t missing = length - have;
        if (ahead && missing <= *ahead) {
            more = std::max(more, missing); // the input can hold it: read it in place, once
        } else {
            // grow as it arrives; a source that says it holds less than is missing (a length that
            // runs past the end) gets no more room than one of its requests until more does arrive
            more = std::max(more, std::min(missing, std::max(have, request_)));
        }
    }
    std::size_t capacity = have + more + request_;
    if (blocks_ == Blocks::kWindow) {
        capacity = std::max(capacity, 2 * request_); // the unread end of one request moves down rarely
    }
    if (block_ && block_->is_unique()) {
        std::memmove(block_->data(), block_->data() + pos_, have);
        if (block_->capacity() < capacity) {
            block_ = SharedBlock::grow(block_, capacity);
        }
    } else {
        SharedBlock* next = SharedBlock::make(capacity);
        if (have != 0) {
            std::memcpy(next->data(), block_->data() + pos_, have);
        }
        if (block_) {
            block_->release(); // the packets that hold slices of it keep it
        }
        block_ = next;
    }
    pos_ = 0;
    end_ = have;
}

std::expected<std::span<const std::uint8_t>, ReplayError> BufferedReader::read_more(std::size_t length) {
    if (!block_ || block_->capacity() - pos_ < length) {
        make_room(length);
    }
    while (available() < length) {
        if (source_ended_) {
            return short_read_result<std::span<const std::uint8_t>>();
        }
        if (block_->capacity() - end_ < request_) {
            make_room(length);
        }
        auto got = source_.read({block_->data() + end_, request_});
        if (!got) {
            return std::unexpected(got.error());
        }
        if (*got == 0) {
            source_ended_ = true;
            return short_read_result<std::span<const std::uint8_t>>();
        }
        end_ += *got;
    }
    return buffered().first(length);
}

std::expected<void, ReplayError> BufferedReader::read_exact(std::span<std::uint8_t> out) {
    auto bytes = peek(out.size());
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    if (!out.empty()) {
        std::memcpy(out.data(), bytes->data(), out.size());
    }
    consume(out.size());
    return {};
}

std::expected<void, ReplayError> BufferedReader::read_owned(std::size_t length,
                                                            std::vector<std::uint8_t>& out) {
    auto bytes = peek(length);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    out.assign(bytes->begin(), bytes->end());
    consume(length);
    return {};
}

std::expected<void, ReplayError> BufferedReader::skip(std::size_t length) {
    auto bytes = peek(length);
    if (!bytes) {
        return std::unexpected(bytes.error());
    }
    consume(length);
    return {};
}

} // namespace kestrova::replay
