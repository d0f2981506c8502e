#include "console/console.h"

#include <array>
#include <optional>

#include "l10n/localization.h"
#include "log/banner.h"
#include "log/host_log.h"
#include "log/log_tone.h"

namespace kestrova {
namespace {

// the console's line limit: a longer line is returned in pieces by the following reads
constexpr std::size_t max_line_chars = 511;

bool usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return usable(handle) && GetConsoleMode(handle, &mode) != 0;
}

// Lines other threads logged come first, as they were logged before this write.
void finish_logged_lines() {
    wait_for_console_log();
}

void write_raw(HANDLE output, std::wstring_view text) {
    finish_logged_lines();
    const std::wstring shown = console_glyphs(text);
    DWORD written = 0;
    WriteConsoleW(output, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
}

std::wstring_view trim_blanks(std::wstring_view line) {
    const auto first = line.find_first_not_of(L' ');
    if (first == std::wstring_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(L' ') - first + 1);
}

// A terminal (Windows Terminal, or any other behind a pseudo console) keeps lines above the
// buffer in a scrollback of its own, which filling the buffer does not reach; the console's
// sequence for that scrollback clears it. Sequences are processed only while the output mode says
// so, and the mode found is put back at once.
void clear_terminal_scrollback(HANDLE output) {
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode) == FALSE) {
        return;
    }
    const bool processing = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    if (!processing && SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == FALSE) {
        return; // a console without sequences has no scrollback beyond its buffer
    }
    constexpr std::wstring_view clear_scrollback = L"\x1b[3J";
    DWORD written = 0;
    WriteConsoleW(output, clear_scrollback.data(), static_cast<DWORD>(clear_scrollback.size()), &written,
                  nullptr);
    if (!processing) {
        SetConsoleMode(output, mode);
    }
    // A console that accepts the mode but does not act on it prints the sequence: blank it again.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const COORD origin{0, 0};
    if (GetConsoleScreenBufferInfo(output, &info) &&
        (info.dwCursorPosition.X != 0 || info.dwCursorPosition.Y != 0)) {
        FillConsoleOutputCharacterW(output, L' ', static_cast<DWORD>(clear_scrollback.size()), origin,
                                    &written);
        SetConsoleCursorPosition(output, origin);
    }
}

// What a screen draws, as log lines: one per CR LF ended line, and the unended rest as one more.
// The indentation that lines items up on the console means nothing there.
void log_lines(std::wstring_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find(L"\r\n");
        log_message(trim_blanks(text.substr(0, end)));
        text = end == std::wstring_view::npos ? std::wstring_view{} : text.substr(end + 2);
    }
}

std::optional<std::wstring> read_console_line(HANDLE input) {
    // one character short of the buffer, so a full read still leaves the terminating zero
    std::array<wchar_t, max_line_chars + 1> buffer{};
    DWORD read = 0;
    if (!ReadConsoleW(input, buffer.data(), static_cast<DWORD>(max_line_chars), &read, nullptr) ||
        read == 0) {
        return std::nullopt;
    }
    return std::wstring(strip_line_end({buffer.data(), read}));
}

// How many bytes a UTF-8 sequence has, judged by its first byte; a stray byte counts as one.
std::size_t utf8_sequence_length(unsigned char lead) {
    if (lead >= 0xF0) {
        return 4;
    }
    if (lead >= 0xE0) {
        return 3;
    }
    return lead >= 0xC0 ? 2 : 1;
}

// Byte by byte, so that nothing after the line is taken from the input (answers are typed by a
// person or a script, a few bytes each), and whole characters up to the console's limit, so that
// the rest of a longer line is left for the next read as the console leaves it.
std::optional<std::wstring> read_redirected_line(HANDLE input) {
    auto read_byte = [input](char& byte) {
        DWORD read = 0;
        return ReadFile(input, &byte, 1, &read, nullptr) && read == 1;
    };
    std::string bytes;
    std::size_t units = 0; // UTF-16 units read so far
    char lead = 0;
    while (units < max_line_chars && read_byte(lead)) {
        bytes.push_back(lead);
        if (lead == '\n') {
            break;
        }
        const std::size_t length = utf8_sequence_length(static_cast<unsigned char>(lead));
        char next = 0;
        for (std::size_t i = 1; i < length && read_byte(next); ++i) {
            bytes.push_back(next);
        }
        units += length == 4 ? 2 : 1; // beyond the basic plane: a surrogate pair
    }
    if (bytes.empty()) {
        return std::nullopt; // end of file, a closed pipe or a failed read
    }
    return std::wstring(strip_line_end(from_utf8(bytes)));
}

} // namespace

ConsoleContext read_console_context() {
    ConsoleContext context;
    context.output = GetStdHandle(STD_OUTPUT_HANDLE);
    context.is_console = is_console(context.output);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (context.is_console && GetConsoleScreenBufferInfo(context.output, &info)) {
        context.saved_attributes = info.wAttributes;
    }
    context.background = static_cast<WORD>(context.saved_attributes & 0xF0);
    return context;
}

void write_console(const ConsoleContext& context, std::wstring_view text) {
    if (context.is_console) {
        write_raw(context.output, text);
    } else {
        log_lines(text);
    }
}

void write_console(const ConsoleContext& context, std::wstring_view text, WORD foreground) {
    if (!context.is_console) {
        log_lines(text);
        return;
    }
    finish_logged_lines();
    SetConsoleTextAttribute(context.output, tinted(context.saved_attributes, foreground));
    write_raw(context.output, text);
    SetConsoleTextAttribute(context.output, context.saved_attributes);
}

void write_fragments(const ConsoleContext& context, const Fragments& fragments) {
    if (!context.is_console) {
        // the pieces of a line become one logged line
        std::wstring text;
        for (const Fragment& fragment : fragments) {
            text += fragment.text;
        }
        log_lines(text);
        return;
    }
    for (const Fragment& fragment : fragments) {
        if (fragment.foreground) {
            write_console(context, fragment.text, *fragment.foreground);
        } else {
            write_console(context, fragment.text);
        }
    }
}

void clear_screen() {
    finish_logged_lines();
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!usable(output) || !GetConsoleScreenBufferInfo(output, &info)) {
        return;
    }
    // the whole buffer, not the window: lines scrolled out of view would otherwise reappear
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    const COORD origin{0, 0};
    DWORD done = 0;
    FillConsoleOutputCharacterW(output, L' ', cells, origin, &done);
    FillConsoleOutputAttribute(output, info.wAttributes, cells, origin, &done);
    SetConsoleCursorPosition(output, origin);
    clear_terminal_scrollback(output);
}

void print_banner() {
    // one write on a console; logged rows stay out of log.txt through the log's banner filter
    write_console(read_console_context(), banner_text());
}

void print_author_block() {
    write_fragments(read_console_context(), author_block(tr(key::author_label), author_name(),
                                                         tr(key::contact_label), author_contact()));
}

void show_header() {
    clear_screen();
    print_banner();
    print_author_block();
}

void print_tag_line(std::wstring_view tag, std::wstring_view text) {
    write_fragments(read_console_context(), tag_line(tag, text));
}

void print_menu_item(const ConsoleContext& context, int n, std::wstring_view text) {
    write_fragments(context, menu_item(n, text));
}

void print_choice_item(const ConsoleContext& context, int n, std::wstring_view text, int current) {
    write_fragments(context, choice_item(n, text, current));
}

void print_toggle_item(const ConsoleContext& context, int n, std::wstring_view label, bool enabled) {
    write_fragments(context, toggle_item(n, label, enabled, tr(key::display_field_enabled),
                                         tr(key::display_field_disabled)));
}

std::wstring read_line() {
    finish_logged_lines(); // the prompt is on the console before the answer is awaited
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::optional<std::wstring> line;
    if (is_console(input)) {
        line = read_console_line(input);
    } else if (usable(input)) {
        line = read_redirected_line(input);
    }
    if (!line) {
        log_to_file(L"Console input ended: exiting");
        exit_program();
    }
    return std::move(*line);
}

namespace {

struct SavedModes {
    std::optional<DWORD> input;
};

SavedModes& saved_modes() {
    static SavedModes modes;
    return modes;
}

} // namespace

void take_console_for_run() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!usable(input) || GetConsoleMode(input, &mode) == FALSE) {
        return;
    }
    // ENABLE_EXTENDED_FLAGS makes the console take the QuickEdit bit as given, here cleared
    if (SetConsoleMode(input, (mode | ENABLE_EXTENDED_FLAGS) & ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE)) !=
        FALSE) {
        saved_modes().input = mode | ENABLE_EXTENDED_FLAGS;
    }
}

void restore_console_modes() noexcept {
    if (const std::optional<DWORD> input = saved_modes().input) {
        SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), *input);
    }
}

void exit_program() {
    wait_for_console_log();
    restore_console_modes();
    ::ExitProcess(0);
}

} // namespace kestrova
