#pragma once

#include <cstdint>
#include <cstring>
#include <expected>
#include <span>

#include <kestrova/replay/error.h>

namespace kestrova::replay::zip {

// What the archive reader needs from its input: the size and exact reads at an offset.
class RandomAccessInput {
public:
    virtual ~RandomAccessInput() = default;
    virtual std::uint64_t size() const = 0;
    // Fills `out` from `offset`, or fails with the short-read error past the end.
    virtual std::expected<void, ReplayError> read_at(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

class MemoryInput final : public RandomAccessInput {
public:
    explicit MemoryInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::expected<void, ReplayError> read_at(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (offset > bytes_.size() || out.size() > bytes_.size() - offset) {
            return std::unexpected(ReplayError::short_read());
        }
        if (!out.empty()) {
            std::memcpy(out.data(), bytes_.data() + offset, out.size());
        }
        return {};
    }

private:
    std::span<const std::uint8_t> bytes_;
};

} // namespace kestrova::replay::zip
