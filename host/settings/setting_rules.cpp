/*
 * Converts stored setting texts into values the program can use, without touching any file.
 * Numbers pass through one lenient integer parser, after which each setting applies its own
 * fallback or clamp. Display flags are read and written by position, one character per item.
 */
#include "settings/setting_rules.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kestrova {

namespace {

bool is_space(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::optional<int> stored_int(const std::optional<std::string>& stored) noexcept {
    return stored ? parse_setting_int(*stored) : std::nullopt;
}

} // namespace

std::optional<int> parse_setting_int(std::string_view text) noexcept {
    std::size_t pos = 0;
    while (pos < text.size() && is_space(text[pos])) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // one past the magnitude of the smallest int, so that the range check stays exact
    constexpr std::int64_t limit = static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 2;
    std::int64_t magnitude = 0;
    bool any_digit = false;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        any_digit = true;
        // Stopping at 2147483649 keeps a long run of digits from overflowing, yet is still out of
        // range with either sign. "-2147483648" is accepted and "2147483648" is not.
        magnitude = std::min<std::int64_t>(magnitude * 10 + (text[pos] - '0'), limit);
    }
    if (!any_digit) {
        return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

SortMode stored_sort_mode(const std::optional<std::string>& stored) noexcept {
    const std::optional<int> number = stored_int(stored);
    return (number ? sort_mode_numbered(*number) : std::nullopt).value_or(SortMode::client);
}

std::optional<int> usable_nick_chars(const std::optional<std::string>& stored) noexcept {
    const std::optional<int> chars = stored_int(stored);
    if (!chars) {
        return std::nullopt;
    }
    // "30" gives 24, "1" gives 3 and "12abc" gives 12.
    return std::clamp(*chars, min_nick_chars, max_nick_chars);
}

int overlay_nick_chars(const std::optional<std::string>& stored) noexcept {
    return usable_nick_chars(stored).value_or(max_nick_chars);
}

DisplayFields display_fields_from(const std::optional<std::string>& stored, DisplayFields unset) noexcept {
    DisplayFields fields = unset;
    if (!stored) {
        return fields;
    }
    // the places every stored text has held since the first one
    constexpr std::size_t first_text_length = 5;
    const std::string& text = *stored;
    for (std::size_t at = 0; at < display_field_count; ++at) {
        // "0110" is under five characters, so it sets nothing. "01101" sets places 0 to 4, and
        // "011011" sets place 5 as well; later places keep their value from `unset`.
        if (text.size() >= std::max(at + 1, first_text_length)) {
            fields.shown[at] = text[at] == '1';
        }
    }
    return fields;
}

std::string display_fields_text(const DisplayFields& fields) {
    std::string text;
    // Follows the stored places, not the screen's order; the defaults give "111111111010".
    for (const bool shown : fields.shown) {
        text.push_back(shown ? '1' : '0');
    }
    return text;
}

} // namespace kestrova
