#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

namespace kestrova::replay {

// An owned copy of one packet's bytes, with the value semantics of a byte vector. Most packets
// of a battle are a few dozen bytes, so short payloads live inline and a recording's tens of
// thousands of packets do not cost one heap block each; longer ones get one exact-size block.
class PayloadBytes {
public:
    static constexpr std::size_t kInlineCapacity = 120;

    PayloadBytes() = default;
    explicit PayloadBytes(std::span<const std::uint8_t> bytes) : PayloadBytes(for_overwrite(bytes.size())) {
        if (!bytes.empty()) {
            std::memcpy(data(), bytes.data(), bytes.size());
        }
    }
    // `size` bytes whose values are left for the caller to write.
    static PayloadBytes for_overwrite(std::size_t size) {
        PayloadBytes out;
        if (size > kInlineCapacity) {
            out.storage_.heap = new std::uint8_t[size];
        }
        out.size_ = size;
        return out;
    }

    PayloadBytes(const PayloadBytes& other) : PayloadBytes(std::span(other)) {}
    PayloadBytes(PayloadBytes&& other) noexcept { take(other); }
    PayloadBytes& operator=(const PayloadBytes& other) {
        if (this != &other) {
            *this = PayloadBytes(other);
        }
        return *this;
    }
    PayloadBytes& operator=(PayloadBytes&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    ~PayloadBytes() { release(); }

    std::uint8_t* data() { return is_inline() ? storage_.bytes : storage_.heap; }
    const std::uint8_t* data() const { return is_inline() ? storage_.bytes : storage_.heap; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size_; }
    std::uint8_t operator[](std::size_t i) const { return data()[i]; }
    operator std::span<const std::uint8_t>() const { return {data(), size_}; }

    friend bool operator==(const PayloadBytes& a, const PayloadBytes& b) { return std::ranges::equal(a, b); }

private:
    bool is_inline() const { return size_ <= kInlineCapacity; }
    void release() noexcept {
        if (!is_inline()) {
            delete[] storage_.heap;
        }
        size_ = 0;
    }
    void take(PayloadBytes& other) noexcept {
        size_ = other.size_;
        if (other.is_inline()) {
            std::memcpy(storage_.bytes, other.storage_.bytes, size_);
        } else {
            storage_.heap = std::exchange(other.storage_.heap, nullptr);
        }
        other.size_ = 0;
    }

    union Storage {
        std::uint8_t bytes[kInlineCapacity];
        std::uint8_t* heap;
    } storage_; // not cleared: only the first size_ bytes are ever read
    std::size_t size_ = 0;
};

} // namespace kestrova::replay
