#pragma once

// The host's own small JSON: a value type, a reader that is lenient in a few places (a leading
// plus sign, a bare decimal point, text after the value) and strict in others (no exponent, no
// trailing comma), and two writers: the settings style of config.json and the tidy style of the
// players file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace minjson {

class Value {
public:
    // Tags in this order: null, boolean, number, string, object, array.
    enum class Type : std::uint8_t { null, boolean, number, string, object, array };

    using Object = std::unordered_map<std::string, Value>;
    using Array = std::vector<Value>;

    Value() noexcept = default;
    Value(std::nullptr_t) noexcept {}
    Value(bool b) noexcept : data_(b) {}
    Value(double number) noexcept : data_(number) {}
    Value(int number) noexcept : data_(static_cast<double>(number)) {}
    Value(std::string text) noexcept : data_(std::move(text)) {}
    Value(std::string_view text) : data_(std::string(text)) {}
    Value(const char* text) : data_(std::string(text)) {}
    Value(Object members) noexcept : data_(std::move(members)) {}
    Value(Array elements) noexcept : data_(std::move(elements)) {}

    [[nodiscard]] Type type() const noexcept { return static_cast<Type>(data_.index()); }
    [[nodiscard]] bool is_null() const noexcept { return type() == Type::null; }
    [[nodiscard]] bool is_bool() const noexcept { return type() == Type::boolean; }
    [[nodiscard]] bool is_number() const noexcept { return type() == Type::number; }
    [[nodiscard]] bool is_string() const noexcept { return type() == Type::string; }
    [[nodiscard]] bool is_object() const noexcept { return type() == Type::object; }
    [[nodiscard]] bool is_array() const noexcept { return type() == Type::array; }

    // Accessing the wrong alternative is a programming error (std::bad_variant_access): test the
    // type first.
    [[nodiscard]] bool as_bool() const { return std::get<bool>(data_); }
    [[nodiscard]] double as_number() const { return std::get<double>(data_); }
    [[nodiscard]] const std::string& as_string() const { return std::get<std::string>(data_); }
    [[nodiscard]] std::string& as_string() { return std::get<std::string>(data_); }
    [[nodiscard]] const Object& as_object() const { return std::get<Object>(data_); }
    [[nodiscard]] Object& as_object() { return std::get<Object>(data_); }
    [[nodiscard]] const Array& as_array() const { return std::get<Array>(data_); }
    [[nodiscard]] Array& as_array() { return std::get<Array>(data_); }

    // The member `key` of an object, or null when this is not an object or has no such member.
    [[nodiscard]] const Value* find(std::string_view key) const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<std::monostate, bool, double, std::string, Object, Array> data_;
};

// Documents nested deeper than this fail to parse, so no input can exhaust the stack.
inline constexpr std::size_t max_parse_depth = 512;

// One value starting at the first non-whitespace byte; whatever follows it is ignored. Nothing
// when no value can be read. Never throws for bad input.
std::optional<Value> parse_json(std::string_view text);

// Settings style: numbers as "%f", objects one member per line indented by `level` + 2, arrays
// on one line. No trailing newline.
std::string format_json(const Value& value, int level = 0);

// Tidy style: whole numbers without decimals, others with up to six; objects and arrays one
// member or element per line. No trailing newline.
std::string format_json_tidy(const Value& value, int level = 0);

} // namespace minjson
