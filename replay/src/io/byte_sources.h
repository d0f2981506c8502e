/*
 * Adapts an open file and a span of memory to the sequential byte source that the strict reader
 * pulls from. Both borrow what they read, so the file or the memory must outlive the source.
 */
#pragma once

#include <algorithm>
#include <cstring>

#include <kestrova/replay/reader.h>

#include "io/read_only_file.h"

namespace kestrova::replay {

class FileByteSource final : public ByteSource {
public:
    // Reads on from the file's position, which is `position` bytes into the file.
    explicit FileByteSource(ReadOnlyFile& file, std::uint64_t position = 0)
        : file_(file), position_(position) {}
    std::expected<std::size_t, ReplayError> read(std::span<std::uint8_t> out) override {
        auto got = file_.read(out);
        // A failed read leaves the position as it was, so the hint still counts from the last
        // delivered byte.
        if (got) {
            position_ += *got;
        }
        return got;
    }
    std::optional<std::uint64_t> size_hint() const override {
        auto size = file_.size();
        // The inner min gives 0 rather than a wrapped huge number when the file is now shorter
        // than the position.
        return size ? std::optional(*size - std::min(*size, position_)) : std::nullopt;
    }

private:
    ReadOnlyFile& file_;
    std::uint64_t position_;
};

class SpanByteSource final : public ByteSource {
public:
    explicit SpanByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::expected<std::size_t, ReplayError> read(std::span<std::uint8_t> out) override {
        const std::size_t n = std::min(out.size(), bytes_.size());
        if (n != 0) {
            std::memcpy(out.data(), bytes_.data(), n);
        }
        // Once the span is empty, each later read returns 0, the end of data.
        bytes_ = bytes_.subspan(n);
        return n;
    }
    std::optional<std::uint64_t> size_hint() const override { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace kestrova::replay
