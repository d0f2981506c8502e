#pragma once

// The start-up banner: the product name and version in block letters. It lives beside the log
// because log_message keeps its rows out of log.txt (they say nothing a reader of the log needs);
// the console draws it, the log recognises its rows, and both read this one constant.

#include <cstddef>
#include <string_view>

namespace kestrova {

// Seven rows of equal width, each ended by CR LF: five rows of letters made of U+2588 and spaces,
// then two blank rows.
// clang-format off
constexpr std::wstring_view banner_text() {
    return L""
    L"██    ██ ███████  ██████ ████████ ███████   ██████  ██    ██  ██████               ██      ██████ \r\n"
    L"██  ██   ██      ██         ██    ██    ██ ██    ██ ██    ██ ██    ██     ██  ██ ████           ██\r\n"
    L"████     █████    █████     ██    ███████  ██    ██  ██  ██  ████████     ██  ██   ██       █████ \r\n"
    L"██  ██   ██           ██    ██    ██   ██  ██    ██   ████   ██    ██      ████    ██           ██\r\n"
    L"██    ██ ███████ ██████     ██    ██    ██  ██████     ██    ██    ██       ██   ██████ ██ ██████ \r\n"
    L"                                                                                                  \r\n"
    L"                                                                                                  \r\n";
}
// clang-format on

inline constexpr std::size_t banner_rows = 7;
inline constexpr std::size_t banner_lettered_rows = 5;
inline constexpr std::size_t banner_width = banner_text().find(L'\r');

// Row i (0-based) without its CR LF.
constexpr std::wstring_view banner_row(std::size_t i) {
    return banner_text().substr(i * (banner_width + 2), banner_width);
}

// The opening characters by which a lettered row (0..4) is recognised: the first three letters of
// the name, and in rows two to five the blank column after them as well.
constexpr std::wstring_view banner_row_prefix(std::size_t i) {
    return banner_row(i).substr(0, i == 0 ? 24 : 25);
}

// True when text begins (at position 0) with the opening characters of a lettered row.
constexpr bool begins_with_banner_row(std::wstring_view text) {
    for (std::size_t i = 0; i < banner_lettered_rows; ++i) {
        if (text.starts_with(banner_row_prefix(i))) {
            return true;
        }
    }
    return false;
}

namespace detail {
constexpr bool banner_is_well_formed() {
    const std::wstring_view text = banner_text();
    if (text.size() != banner_rows * (banner_width + 2)) {
        return false;
    }
    for (std::size_t i = 0; i < banner_rows; ++i) {
        if (text.substr(i * (banner_width + 2) + banner_width, 2) != L"\r\n") {
            return false;
        }
        for (const wchar_t c : banner_row(i)) {
            const bool blank_row = i >= banner_lettered_rows;
            if (c != L' ' && (blank_row || c != L'\u2588')) {
                return false;
            }
        }
    }
    return true;
}
} // namespace detail

static_assert(detail::banner_is_well_formed(), "banner rows must be equal, block letters, CR LF ended");

} // namespace kestrova
