#pragma once

#include <bit>
#include <cstdint>
#include <expected>
#include <span>

#include <kestrova/replay/error.h>

namespace kestrova::replay {

// Little-endian load of an unsigned integer from exactly sizeof(T) bytes.
template <class T>
constexpr T load_le(const std::uint8_t* p) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
    }
    return value;
}

// The short-read error as any read's result. Out of line, so that a read that succeeds does not
// set aside room for the error's text on every call.
template <class T>
[[gnu::noinline]] std::expected<T, ReplayError> short_read_result() {
    return std::unexpected(ReplayError::short_read());
}

// A non-owning cursor over one slice. Every read checks the length first; a read past the end is
// the short-read error and leaves the cursor where it was.
class ByteCursor {
public:
    explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool at_end() const { return pos_ == bytes_.size(); }
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(pos_); }

    std::expected<std::span<const std::uint8_t>, ReplayError> take(std::size_t n) {
        if (n > remaining()) {
            return short_read_result<std::span<const std::uint8_t>>();
        }
        auto out = bytes_.subspan(pos_, n);
        pos_ += n;
        return out;
    }

    std::expected<void, ReplayError> skip(std::size_t n) {
        if (n > remaining()) {
            return short_read_result<void>();
        }
        pos_ += n;
        return {};
    }

    template <class T>
    std::expected<T, ReplayError> read_le() {
        if (sizeof(T) > remaining()) {
            return short_read_result<T>();
        }
        T value = load_le<T>(bytes_.data() + pos_);
        pos_ += sizeof(T);
        return value;
    }

    std::expected<std::uint8_t, ReplayError> u8() { return read_le<std::uint8_t>(); }
    std::expected<std::uint16_t, ReplayError> u16() { return read_le<std::uint16_t>(); }
    std::expected<std::uint32_t, ReplayError> u32() { return read_le<std::uint32_t>(); }
    std::expected<std::uint64_t, ReplayError> u64() { return read_le<std::uint64_t>(); }
    std::expected<float, ReplayError> f32() {
        auto bits = read_le<std::uint32_t>();
        if (!bits) {
            return std::unexpected(bits.error());
        }
        return std::bit_cast<float>(*bits);
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

} // namespace kestrova::replay
