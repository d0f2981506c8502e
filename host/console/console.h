#pragma once

// The console drawing and input operations every screen is made of. Only the main thread draws and
// reads, and only before the battle threads exist, so nothing here locks. Failed console calls are
// ignored: a screen may come out incomplete, but the program goes on.
//
// When standard output is not a console (redirected to a file or a pipe, or missing), there is
// nothing to draw on: every line a screen would draw goes through log_message instead, without
// colours or indentation, so a redirected run still holds the whole dialogue.

#include <windows.h>

#include <string>
#include <string_view>

#include "console/console_text.h"

namespace kestrova {

// What a screen reads once and hands to the item printers.
struct ConsoleContext {
    HANDLE output = nullptr;
    bool is_console = false;   // false: lines are logged instead of drawn
    WORD saved_attributes = 0; // 0 when they could not be read
    WORD background = 0;       // saved_attributes & 0xF0
};

ConsoleContext read_console_context();

// Writes text at the cursor; with a colour, in that foreground over the saved background, then the
// saved attributes are set again. Without a console, each line of the text is logged.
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
// else trimmed. Input redirected from a file or a pipe is read the same way, as UTF-8 lines. At the
// end of the input (no input, a closed console, a redirected input used up) no answer can ever
// come and every prompt would ask forever, so the program ends there as Exit does.
std::wstring read_line();

// For the run, the console's QuickEdit mode is turned off: a click in the window would otherwise
// start a selection, and the console holds every write until the selection ends. The modes found
// are put back by restore_console_modes, which start-up arranges to run when the process exits
// normally and which a console control handler may call too.
void take_console_for_run();
void restore_console_modes() noexcept;

// Exit: the process ends at once with code 0. Every setting was written when it was chosen, so
// nothing is saved or closed first.
[[noreturn]] void exit_program();

} // namespace kestrova
