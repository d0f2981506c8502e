#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::replay::pickle {

using ValueId = std::uint32_t;

enum class Kind : std::uint8_t {
    none,
    boolean,
    integer,
    real,
    bytes,
    text,
    list,
    tuple,
    dict,
    set,
    frozenset
};

// An integer of any size, as sign and magnitude; `huge` marks a magnitude beyond 64 bits.
struct Integer {
    bool negative = false;
    bool huge = false;
    std::uint64_t magnitude = 0;

    std::optional<std::uint64_t> to_u64() const {
        if (huge || (negative && magnitude != 0)) {
            return std::nullopt;
        }
        return magnitude;
    }
    std::optional<std::int64_t> to_i64() const {
        if (huge) {
            return std::nullopt;
        }
        if (!negative) {
            return magnitude <= 0x7FFF'FFFF'FFFF'FFFFull
                       ? std::optional<std::int64_t>(static_cast<std::int64_t>(magnitude))
                       : std::nullopt;
        }
        if (magnitude <= 0x8000'0000'0000'0000ull) {
            return static_cast<std::int64_t>(0 - magnitude);
        }
        return std::nullopt;
    }
};

// The values of one unpickled object graph. Values refer to each other by id, so the memo can share
// one object between several places (and a later APPEND to it is seen by all) without copies.
class Document {
public:
    ValueId root() const { return root_; }
    std::size_t value_count() const { return values_.size(); }

    Kind kind(ValueId id) const { return values_[id].kind; }
    bool truth(ValueId id) const { return values_[id].flag; }
    Integer integer(ValueId id) const {
        const auto& v = values_[id];
        return {v.flag, v.huge, v.number};
    }
    double real(ValueId id) const { return std::bit_cast<double>(values_[id].number); }
    // The raw bytes of a byte string, or the UTF-8 of a text; nothing for other kinds.
    std::string_view bytes(ValueId id) const {
        if (!is_string(id)) {
            return {};
        }
        const auto& v = values_[id];
        return std::string_view(pool_).substr(v.begin, v.length);
    }
    // Items of a list, tuple or set; a dict's keys and values alternate. Nothing for other kinds.
    std::span<const ValueId> items(ValueId id) const {
        if (!is_container(id)) {
            return {};
        }
        return containers_[values_[id].begin];
    }

    bool is_container(ValueId id) const { return kind(id) >= Kind::list; }
    bool is_string(ValueId id) const { return kind(id) == Kind::bytes || kind(id) == Kind::text; }

private:
    friend class Decoder;

    struct Value {
        Kind kind = Kind::none;
        bool flag = false; // truth of a boolean, sign of an integer
        bool huge = false;
        std::uint64_t number = 0; // integer magnitude or the bits of a float
        std::uint32_t begin = 0;  // bytes and text: offset into pool_; containers: index into containers_
        std::uint32_t length = 0;
    };

    std::vector<Value> values_;
    std::vector<std::vector<ValueId>> containers_;
    std::string pool_;
    ValueId root_ = 0;
};

} // namespace kestrova::replay::pickle
