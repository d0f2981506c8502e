/*
 * Works out which opening characters identify a lettered banner row, and tests text against them.
 * banner_prefixes cuts the banner into rows, finds the blank column after the third letter and
 * copies each row up to there; begins_with_banner_row then compares a text with those copies. A
 * banner of the wrong shape yields empty prefixes, which match nothing.
 */
#include "log/banner_filter.h"

#include <vector>

namespace kestrova {

namespace {

constexpr std::size_t lettered_rows = 5;
constexpr std::size_t letters_in_prefix = 3;

// The views point into the caller's banner, so they must not outlive it.
std::vector<std::wstring_view> split_rows(std::wstring_view banner) {
    std::vector<std::wstring_view> rows;
    while (!banner.empty()) {
        const std::size_t end = banner.find(L"\r\n");
        if (end == std::wstring_view::npos) {
            rows.clear(); // every row ends with CR LF
            return rows;
        }
        rows.push_back(banner.substr(0, end));
        banner.remove_prefix(end + 2);
    }
    return rows;
}

} // namespace

BannerPrefixes banner_prefixes(std::wstring_view banner) {
    BannerPrefixes prefixes;
    const std::vector<std::wstring_view> rows = split_rows(banner);
    if (rows.size() < lettered_rows) {
        return prefixes;
    }
    // Equal widths let blank_column index the five rows at any column below width.
    const std::size_t width = rows[0].size();
    for (std::size_t r = 1; r < lettered_rows; ++r) {
        if (rows[r].size() != width) {
            return prefixes;
        }
    }
    auto blank_column = [&](std::size_t column) {
        for (std::size_t r = 0; r < lettered_rows; ++r) {
            if (rows[r][column] != L' ') {
                return false;
            }
        }
        return true;
    };
    // walk the columns, counting letters as runs of non-blank columns
    std::size_t letters = 0;
    std::size_t column = 0;
    bool in_letter = false;
    for (; column < width; ++column) {
        const bool blank = blank_column(column);
        // A letter counts only once a blank column follows it. For the text in banner.h, columns
        // 8, 16 and 24 end the letters, so column stops at 24.
        if (in_letter && blank && ++letters == letters_in_prefix) {
            break;
        }
        in_letter = !blank;
    }
    if (letters != letters_in_prefix) {
        return prefixes;
    }
    // `column` is the blank column after the third letter: row one stops before it, the others
    // include it
    prefixes[0] = std::wstring(rows[0].substr(0, column));
    for (std::size_t r = 1; r < lettered_rows; ++r) {
        prefixes[r] = std::wstring(rows[r].substr(0, column + 1));
    }
    return prefixes;
}

bool begins_with_banner_row(std::wstring_view text, const BannerPrefixes& prefixes) noexcept {
    for (const std::wstring& prefix : prefixes) {
        // Every text starts with an empty string, so an unfilled prefix must be skipped.
        if (!prefix.empty() && text.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

} // namespace kestrova
