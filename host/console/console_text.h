#pragma once

// The string work behind the console printers, kept apart from the console calls: each printer
// builds its line as fragments, and only write_fragments touches the console.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

// Foreground values; the background half of the screen's attributes is always kept.
namespace console_colour {
inline constexpr WORD green = 0x0A;
inline constexpr WORD red = 0x0C;
inline constexpr WORD cyan = 0x0B;
inline constexpr WORD yellow = 0x0E;
} // namespace console_colour

// A piece of a line: plain pieces use the screen's saved attributes, coloured ones that foreground
// over the saved background.
struct Fragment {
    std::wstring text;
    std::optional<WORD> foreground;

    friend bool operator==(const Fragment&, const Fragment&) = default;
};
using Fragments = std::vector<Fragment>;

// "[n]".
std::wstring menu_tag(int n);

// A localized option such as "  [2] By win rate" without its indentation and bracketed number; text
// without a bracketed prefix only loses its leading spaces and tabs.
std::wstring_view clean_choice_label(std::wstring_view text);

// line without every trailing CR and LF.
std::wstring_view strip_line_end(std::wstring_view line);

// The attributes of a coloured fragment: the background of saved with foreground in the low half.
constexpr WORD tinted(WORD saved, WORD foreground) {
    return static_cast<WORD>((saved & 0xF0) | foreground);
}

Fragments tag_line(std::wstring_view tag, std::wstring_view text);
Fragments menu_item(int n, std::wstring_view text);
Fragments choice_item(int n, std::wstring_view text, int current);
Fragments toggle_item(int n, std::wstring_view label, bool enabled, std::wstring_view on_text,
                      std::wstring_view off_text);
// Two lines and a blank one: label, name in cyan; contact label, link in cyan (no such line when
// the contact is empty).
Fragments author_block(std::wstring_view author_label, std::wstring_view name,
                       std::wstring_view contact_label, std::wstring_view contact);

// The author lines under the banner; they are settings of the build.
std::wstring_view author_name();
std::wstring_view author_contact();

} // namespace kestrova
