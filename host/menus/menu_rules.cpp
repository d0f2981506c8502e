/*
 * Turns typed lines into choices, settings and overlay messages without drawing or storing
 * anything. numbered_choice is the base: the item, language, region, client and display field
 * rules take its 1-based number and subtract one to index their table. Two display field rules
 * work as a pair: apply_display_fields_choice gives the flags after a line, and
 * display_fields_posts takes the same line with those flags to build the messages.
 */
#include "menus/menu_rules.h"

#include <algorithm>
#include <array>

#include "log/utf8.h"
#include "overlay/overlay_messages.h"

namespace kestrova::menus {

std::optional<int> numbered_choice(std::wstring_view line, int count) {
    // a number of more digits than a menu can have items is not one of them (and cannot overflow)
    constexpr std::size_t longest = 4;
    // Refusing a leading zero rules out both "0" and "01", so a number that gets through is at
    // least 1 and the callers' n - 1 index is never negative.
    if (line.empty() || line.size() > longest || line[0] == L'0') {
        return std::nullopt;
    }
    int n = 0;
    for (const wchar_t digit : line) {
        if (digit < L'0' || digit > L'9') {
            return std::nullopt;
        }
        // For "12" this gives 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12.
        n = n * 10 + (digit - L'0');
    }
    return n <= count ? std::optional<int>(n) : std::nullopt;
}

std::optional<TextKey> chosen_item(std::wstring_view line, std::span<const TextKey> items) {
    const auto n = numbered_choice(line, static_cast<int>(items.size()));
    return n ? std::optional<TextKey>(items[static_cast<std::size_t>(*n - 1)]) : std::nullopt;
}

std::optional<Language> language_choice(std::wstring_view line) {
    const auto n = numbered_choice(line, static_cast<int>(language_items.size()));
    return n ? std::optional<Language>(language_items[static_cast<std::size_t>(*n - 1)].language)
             : std::nullopt;
}

std::optional<std::string_view> region_choice(std::wstring_view line, const PublisherEntry& publisher) {
    const auto n = numbered_choice(line, static_cast<int>(publisher.regions.size()));
    return n ? std::optional<std::string_view>(publisher.regions[static_cast<std::size_t>(*n - 1)].code)
             : std::nullopt;
}

std::optional<ClientKind> client_choice(std::wstring_view line) {
    const auto n = numbered_choice(line, static_cast<int>(client_items.size()));
    return n ? std::optional<ClientKind>(client_items[static_cast<std::size_t>(*n - 1)].kind) : std::nullopt;
}

std::optional<int> nick_length_from_input(std::wstring_view line) {
    const auto value = parse_setting_int(to_utf8(line));
    if (!value) {
        return std::nullopt;
    }
    // Numbers out of range move to the nearest limit instead of being refused: 2 becomes 3 and 40
    // becomes 24.
    return std::clamp(*value, min_nick_chars, max_nick_chars);
}

bool nickname_and_tank_offered(const DisplayFields& fields) {
    return !fields[DisplayField::smart_display];
}

DisplayFieldsStep apply_display_fields_choice(const DisplayFields& fields, std::wstring_view line) {
    // Starts with save and back false, so an early return for an unusable line hands back the
    // flags unchanged.
    DisplayFieldsStep step{fields};
    const auto n = numbered_choice(line, display_fields_back);
    if (!n) {
        return step;
    }
    if (*n == display_fields_back) {
        step.back = true;
        return step;
    }
    const DisplayField field = display_field_items[static_cast<std::size_t>(*n - 1)].field;
    // With smart display on these two are not listed, but their numbers can still be typed; such a
    // line changes nothing.
    if ((field == DisplayField::nickname || field == DisplayField::tank) &&
        !nickname_and_tank_offered(fields)) {
        return step;
    }
    step.fields[field] = !step.fields[field];
    step.save = true;
    return step;
}

unsigned column_mask(const DisplayFields& fields) {
    return static_cast<unsigned>(overlay::set_columns(columns_of(fields)).wparam);
}

// Gives no messages for the back number. Choosing smart display gives smart, columns, smart; other
// lines, even unrecognised ones, give columns, smart.
std::vector<OverlayPost> display_fields_posts(std::wstring_view line, const DisplayFields& after) {
    const OverlayPost smart = overlay::set_smart_display(after[DisplayField::smart_display]);
    std::vector<OverlayPost> posts;
    const auto n = numbered_choice(line, display_fields_back);
    if (n == display_fields_back) {
        return posts;
    }
    if (n && display_field_items[static_cast<std::size_t>(*n - 1)].field == DisplayField::smart_display) {
        posts.push_back(smart);
    }
    posts.push_back(overlay::set_columns(columns_of(after)));
    posts.push_back(smart);
    return posts;
}

std::wstring pasted_path(std::wstring_view line) {
    constexpr std::wstring_view blanks = L" \t";
    const auto strip = [&](std::wstring_view text) {
        const auto first = text.find_first_not_of(blanks);
        return first == std::wstring_view::npos
                   ? std::wstring_view{}
                   : text.substr(first, text.find_last_not_of(blanks) - first + 1);
    };
    std::wstring_view path = strip(line);
    // The size check keeps a lone quote, which is both front and back, from counting as a pair.
    // The inner text is stripped again, so blanks just inside the quotes go too.
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') {
        path = strip(path.substr(1, path.size() - 2));
    }
    return std::wstring(path);
}

} // namespace kestrova::menus
