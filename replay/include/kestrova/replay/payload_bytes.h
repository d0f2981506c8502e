#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <utility>

namespace kestrova::replay {

// One block of bytes as a reader read them, shared by the packets whose payloads lie in it, so that
// a read hands out payloads without copying them. The count is atomic: packets may be moved to and
// dropped on other threads.
class SharedBlock {
public:
    // A block of `capacity` bytes whose values are left for the reader to write, held once.
    static SharedBlock* make(std::size_t capacity) {
        void* memory = std::malloc(sizeof(SharedBlock) + capacity);
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        return ::new (memory) SharedBlock(capacity);
    }
    // The unique block `block` made at least `capacity` bytes long, its bytes kept: in place where
    // the system can, so that a long payload that arrives piece by piece is not held twice.
    static SharedBlock* grow(SharedBlock* block, std::size_t capacity) {
        void* memory = std::realloc(block, sizeof(SharedBlock) + capacity);
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        auto* grown = static_cast<SharedBlock*>(memory); // plain data: the moved bytes are the block
        grown->capacity_ = capacity;
        return grown;
    }
    void acquire() noexcept { std::atomic_ref(refs_).fetch_add(1, std::memory_order_relaxed); }
    void release() noexcept {
        if (std::atomic_ref(refs_).fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::free(this);
        }
    }
    // No packet holds a slice: the holder may write over the whole block.
    bool is_unique() noexcept { return std::atomic_ref(refs_).load(std::memory_order_acquire) == 1; }
    std::uint8_t* data() noexcept { return reinterpret_cast<std::uint8_t*>(this + 1); }
    std::size_t capacity() const noexcept { return capacity_; }

private:
    explicit SharedBlock(std::size_t capacity) : capacity_(capacity) {}

    alignas(std::atomic_ref<std::size_t>::required_alignment) std::size_t refs_ = 1;
    std::size_t capacity_;
};

// One packet's bytes, with the value semantics of a byte vector: copies are independent. A payload
// that a reader read is a slice of the reader's block (no copy, one count); a copy owns its bytes,
// and writing through a slice first makes it a copy. The shortest payloads live inline.
class PayloadBytes {
public:
    static constexpr std::size_t kInlineCapacity = 16;

    PayloadBytes() = default;
    explicit PayloadBytes(std::span<const std::uint8_t> bytes) : size_(bytes.size()) {
        std::uint8_t* target = storage_.bytes;
        if (!is_inline()) {
            target = new std::uint8_t[size_];
            storage_.held = {target, nullptr};
        }
        if (!bytes.empty()) {
            std::memcpy(target, bytes.data(), bytes.size());
        }
    }
    // `size` bytes at `offset` in `block`, which the slice holds until it goes.
    static PayloadBytes slice(SharedBlock& block, std::size_t offset, std::size_t size) {
        if (size <= kInlineCapacity) {
            return PayloadBytes({block.data() + offset, size});
        }
        block.acquire();
        PayloadBytes out;
        out.size_ = size;
        out.storage_.held = {block.data() + offset, &block};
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

    std::uint8_t* data() {
        if (is_inline()) {
            return storage_.bytes;
        }
        if (storage_.held.block) {
            *this = PayloadBytes(std::as_const(*this)); // others may read the block: write to a copy
        }
        return storage_.held.data;
    }
    const std::uint8_t* data() const { return is_inline() ? storage_.bytes : storage_.held.data; }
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
            if (storage_.held.block) {
                storage_.held.block->release();
            } else {
                delete[] storage_.held.data;
            }
        }
        size_ = 0;
    }
    void take(PayloadBytes& other) noexcept {
        size_ = other.size_;
        if (other.is_inline()) {
            std::memcpy(storage_.bytes, other.storage_.bytes, size_);
        } else {
            storage_.held = std::exchange(other.storage_.held, {});
        }
        other.size_ = 0;
    }

    struct Held {
        std::uint8_t* data;
        SharedBlock* block; // null: the bytes are this object's own
    };
    union Storage {
        std::uint8_t bytes[kInlineCapacity];
        Held held;
    } storage_; // not cleared: only the first size_ bytes are ever read
    std::size_t size_ = 0;
};

} // namespace kestrova::replay
