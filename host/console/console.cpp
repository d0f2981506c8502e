#include "console/console.h"

#include <array>

#include "l10n/localization.h"
#include "log/banner.h"

namespace kestrova {
namespace {

bool usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void write_raw(HANDLE output, std::wstring_view text) {
    DWORD written = 0;
    WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

} // namespace

ConsoleContext read_console_context() {
    ConsoleContext context;
    context.output = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (context.usable() && GetConsoleScreenBufferInfo(context.output, &info)) {
        context.saved_attributes = info.wAttributes;
    }
    context.background = static_cast<WORD>(context.saved_attributes & 0xF0);
    return context;
}

void write_console(const ConsoleContext& context, std::wstring_view text) {
    if (context.usable()) {
        write_raw(context.output, text);
    }
}

void write_console(const ConsoleContext& context, std::wstring_view text, WORD foreground) {
    if (!context.usable()) {
        return;
    }
    SetConsoleTextAttribute(context.output, tinted(context.saved_attributes, foreground));
    write_raw(context.output, text);
    SetConsoleTextAttribute(context.output, context.saved_attributes);
}

void write_fragments(const ConsoleContext& context, const Fragments& fragments) {
    for (const Fragment& fragment : fragments) {
        if (fragment.foreground) {
            write_console(context, fragment.text, *fragment.foreground);
        } else {
            write_console(context, fragment.text);
        }
    }
}

void clear_screen() {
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
}

void print_banner() {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (usable(output)) {
        write_raw(output, banner_text());
    }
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
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!usable(input)) {
        return {};
    }
    // one character short of the buffer, so a full read still leaves the terminating zero
    std::array<wchar_t, 512> buffer{};
    DWORD read = 0;
    if (!ReadConsoleW(input, buffer.data(), static_cast<DWORD>(buffer.size() - 1), &read, nullptr) ||
        read == 0) {
        return {};
    }
    return std::wstring(strip_line_end({buffer.data(), read}));
}

} // namespace kestrova
