#include "io/buffered_reader.h"

#include <algorithm>
#include <cstring>

namespace kestrova::replay {

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

BufferedReader::BufferedReader(ByteSource& source) : source_(source), buffer_(kBufferSize) {}

std::expected<void, ReplayError> BufferedReader::fill() {
    if (available() != 0) {
        return {};
    }
    pos_ = 0;
    end_ = 0;
    auto got = source_.read(buffer_);
    if (!got) {
        return std::unexpected(got.error());
    }
    if (*got == 0) {
        source_ended_ = true;
        return std::unexpected(ReplayError::short_read());
    }
    end_ = *got;
    return {};
}

std::span<const std::uint8_t> BufferedReader::consume(std::size_t wanted) {
    const std::size_t n = std::min(available(), wanted);
    auto chunk = std::span(buffer_).subspan(pos_, n);
    pos_ += n;
    consumed_ += n;
    return chunk;
}

std::expected<void, ReplayError> BufferedReader::read_exact(std::span<std::uint8_t> out) {
    for (std::size_t done = 0; done < out.size();) {
        if (auto ok = fill(); !ok) {
            return ok;
        }
        auto chunk = consume(out.size() - done);
        std::memcpy(out.data() + done, chunk.data(), chunk.size());
        done += chunk.size();
    }
    return {};
}

std::expected<void, ReplayError> BufferedReader::read_owned(std::size_t length,
                                                            std::vector<std::uint8_t>& out) {
    out.clear();
    out.reserve(std::min(length, std::max(available(), kBufferSize)));
    while (out.size() < length) {
        if (auto ok = fill(); !ok) {
            return ok;
        }
        auto chunk = consume(length - out.size());
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return {};
}

std::expected<void, ReplayError> BufferedReader::read_payload(std::size_t length, PayloadBytes& out) {
    // Straight into its final storage whenever the input can hold it, so that a long payload is held
    // once; a source that may be short of it then costs at most what it could still deliver.
    const auto can_hold = [&] {
        if (length <= available() + kBufferSize) {
            return true;
        }
        const auto ahead = source_.size_hint(); // may cost a system call: asked for long payloads only
        return ahead && length - available() <= *ahead;
    };
    if (!can_hold()) {
        // a length beyond what the input holds now (a live file may still grow): grow with what arrives
        std::vector<std::uint8_t> bytes;
        if (auto ok = read_owned(length, bytes); !ok) {
            return ok;
        }
        out = PayloadBytes(bytes);
        return {};
    }
    out = PayloadBytes::for_overwrite(length);
    if (auto ok = read_exact({out.data(), length}); !ok) {
        out = PayloadBytes();
        return ok;
    }
    return {};
}

std::expected<void, ReplayError> BufferedReader::skip(std::size_t length) {
    while (length > 0) {
        if (auto ok = fill(); !ok) {
            return ok;
        }
        length -= consume(length).size();
    }
    return {};
}

} // namespace kestrova::replay
