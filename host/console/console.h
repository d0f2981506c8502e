#pragma once

// The console drawing and input operations every screen is made of. Only the main thread draws and
// reads, and only before the battle threads exist, so nothing here locks. Failed console calls are
// ignored: a screen may come out incomplete, but the program goes on.

#include <windows.h>

#include <string>
#include <string_view>

#include "console/console_text.h"

namespace kestrova {

// What a screen reads once and hands to the item printers.
struct ConsoleContext {
    HANDLE output = nullptr;
    WORD saved_attributes = 0; // 0 when they could not be read
    WORD background = 0;       // saved_attributes & 0xF0

    bool usable() const { return output != nullptr && output != INVALID_HANDLE_VALUE; }
};

ConsoleContext read_console_context();

// Writes text at the cursor; with a colour, in that foreground over the saved background, then the
// saved attributes are set again.
void write_console(const ConsoleContext& context, std::wstring_view text);
void write_console(const ConsoleContext& context, std::wstring_view text, WORD foreground);
void write_fragments(const ConsoleContext& context, const Fragments& fragments);

// Blanks the whole screen buffer (lines scrolled out of view included) and homes the cursor.
void clear_screen();
void print_banner();
void print_author_block();
// clear_screen, print_banner, print_author_block: the top of every full screen.
void show_header();

// "  " + tag in green + " " + text + CR LF.
void print_tag_line(std::wstring_view tag, std::wstring_view text);
// "  [n] text" with the tag in green.
void print_menu_item(const ConsoleContext& context, int n, std::wstring_view text);
// As print_menu_item with the option's own "  [k]" prefix removed; the current option is green.
void print_choice_item(const ConsoleContext& context, int n, std::wstring_view text, int current);
// "  [n] label - ON" (green) or "  [n] label - OFF" (red), in the current language.
void print_toggle_item(const ConsoleContext& context, int n, std::wstring_view label, bool enabled);

// One line typed by the user, at most 511 characters, without its trailing CR and LF and with nothing
// else trimmed; empty when the console cannot be read.
std::wstring read_line();

} // namespace kestrova
