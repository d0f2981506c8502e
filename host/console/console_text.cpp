#include "console/console_text.h"

#include "build_settings.h"

namespace kestrova {
namespace {

constexpr std::wstring_view crlf = L"\r\n";

// Blank-only text gives an empty view; without the npos test, substr would throw
// std::out_of_range.
std::wstring_view skip_blanks(std::wstring_view text) {
    const auto first = text.find_first_not_of(L" \t");
    return first == std::wstring_view::npos ? std::wstring_view{} : text.substr(first);
}

// The copy lets a fragment outlive its source, such as the temporary string from menu_tag that
// tagged receives as a view.
Fragment plain(std::wstring_view text) {
    return {std::wstring(text), std::nullopt};
}
Fragment coloured(std::wstring_view text, WORD foreground) {
    return {std::wstring(text), foreground};
}

// "  " + the green tag + " ", the opening of every list line.
Fragments tagged(std::wstring_view tag) {
    return {plain(L"  "), coloured(tag, console_colour::green), plain(L" ")};
}

} // namespace

std::wstring menu_tag(int n) {
    return L"[" + std::to_wstring(n) + L"]";
}

// "  [2] By win rate" first loses its indentation, then everything up to the bracket at index 2,
// then the space after it, leaving "By win rate". The bracket's content is not checked, and text
// with an unclosed bracket keeps it.
std::wstring_view clean_choice_label(std::wstring_view text) {
    text = skip_blanks(text);
    if (text.starts_with(L'[')) {
        const auto close = text.find(L']');
        if (close != std::wstring_view::npos) {
            // only spaces follow the tag in our texts, but tabs are skipped alike
            text = skip_blanks(text.substr(close + 1));
        }
    }
    return text;
}

// Only the end is trimmed: "a\r\nb\r\n" becomes "a\r\nb", and a line of nothing but line ends
// becomes empty.
std::wstring_view strip_line_end(std::wstring_view line) {
    const auto last = line.find_last_not_of(L"\r\n");
    return last == std::wstring_view::npos ? std::wstring_view{} : line.substr(0, last + 1);
}

Fragments tag_line(std::wstring_view tag, std::wstring_view text) {
    Fragments line = tagged(tag);
    line.push_back(plain(std::wstring(text) + std::wstring(crlf)));
    return line;
}

Fragments menu_item(int n, std::wstring_view text) {
    return tag_line(menu_tag(n), text);
}

Fragments choice_item(int n, std::wstring_view text, int current) {
    Fragments line = tagged(menu_tag(n));
    // The localized option already contains its indentation and number, which tagged has just
    // added; uncleaned, both would appear twice.
    const std::wstring_view label = clean_choice_label(text);
    line.push_back(n == current ? coloured(label, console_colour::green) : plain(label));
    line.push_back(plain(crlf));
    return line;
}

Fragments toggle_item(int n, std::wstring_view label, bool enabled, std::wstring_view on_text,
                      std::wstring_view off_text) {
    Fragments line = tagged(menu_tag(n));
    line.push_back(plain(std::wstring(label) + L" - "));
    line.push_back(enabled ? coloured(on_text, console_colour::green)
                           : coloured(off_text, console_colour::red));
    line.push_back(plain(crlf));
    return line;
}

Fragments author_block(std::wstring_view author_label, std::wstring_view name,
                       std::wstring_view contact_label, std::wstring_view contact) {
    Fragments block{plain(std::wstring(author_label) + L" "), coloured(name, console_colour::cyan),
                    plain(crlf)};
    // a build given no contact link shows no contact line rather than an empty one
    if (!contact.empty()) {
        block.push_back(plain(std::wstring(contact_label) + L" "));
        block.push_back(coloured(contact, console_colour::cyan));
        block.push_back(plain(crlf));
    }
    block.push_back(plain(crlf));
    return block;
}

std::wstring_view author_name() {
    // The empty wide literal makes the joined literal wide, so the setting must be a string
    // literal macro, not a variable.
    return L"" KESTROVA_AUTHOR_NAME;
}
std::wstring_view author_contact() {
    return L"" KESTROVA_AUTHOR_CONTACT;
}

} // namespace kestrova
