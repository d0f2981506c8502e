/*
 * Splits the text at commas, trims each entry and checks it before lowering its case, stopping at
 * the first bad one. Thus the result is either a complete, non-empty list or a position.
 */
#include "kestrova/text/application_id_list.h"

#include <algorithm>

namespace kestrova::text {
namespace {

bool is_hex_digit(char c) noexcept {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string_view trimmed(std::string_view text) noexcept {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    // Without this return, substr would get npos as its start and throw out of a noexcept
    // function.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

bool is_application_id(std::string_view id) noexcept {
    return id.size() == 32 && std::ranges::all_of(id, is_hex_digit);
}

std::expected<std::vector<std::string>, std::size_t> parse_application_id_list(std::string_view text) {
    std::vector<std::string> ids;
    // Empty entries are counted too: in ",x" the bad entry is at position 2.
    for (std::size_t position = 1;; ++position) {
        const auto comma = text.find(',');
        const std::string_view entry = trimmed(text.substr(0, comma));
        if (!entry.empty()) {
            if (!is_application_id(entry)) {
                return std::unexpected(position);
            }
            std::string& id = ids.emplace_back(entry);
            std::ranges::transform(id, id.begin(), [](char c) {
                return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c;
            });
        }
        // Tested after the entry is handled, since the last entry has no comma behind it.
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    if (ids.empty()) {
        return std::unexpected(std::size_t{0});
    }
    return ids;
}

} // namespace kestrova::text
