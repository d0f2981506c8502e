#pragma once

// Rows of the start-up banner are echoed by log_message on the console but kept out of log.txt.
// The banner is drawn by the console toolkit, which builds on this library, so its text is
// handed in: print_banner (or start-up) calls set_log_banner once with the banner it writes.

#include <array>
#include <string>
#include <string_view>

namespace kestrova {

// The opening characters of the five lettered rows: the columns that draw the first three
// letters (letters are runs of non-blank columns, a column being blank when it is a space in all
// five rows), followed by the blank column after them in rows two to five but not in row one.
// All empty when `banner` does not have five lettered rows of equal width ended by CR LF.
using BannerPrefixes = std::array<std::wstring, 5>;
BannerPrefixes banner_prefixes(std::wstring_view banner);

// True when `text` begins (at position 0) with one of the non-empty prefixes.
bool begins_with_banner_row(std::wstring_view text, const BannerPrefixes& prefixes) noexcept;

// Makes log_message filter by this banner's rows from now on. Thread-safe.
void set_log_banner(std::wstring_view banner);

} // namespace kestrova
