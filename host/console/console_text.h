#pragma once

// The string work behind the console printers, kept apart from the console calls.

#include <windows.h>

#include <string>
#include <string_view>

namespace kestrova {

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

// The author lines under the banner; they are settings of the build.
std::wstring_view author_name();
std::wstring_view author_contact();

} // namespace kestrova
