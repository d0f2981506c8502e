// Runs inside a real console (a tmux pane under Wine) and reports what clear_screen and read_line did
// there, one "name=value" line each, into the file named on the command line.

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "log/utf8.h"

namespace {

using kestrova::to_utf8;

void report(std::ofstream& out, const std::string& name, const std::string& value) {
    out << name << '=' << value << '\n';
    // Flushed after every line, so results already reported survive if a later step ends the
    // process.
    out.flush();
}

void probe_clear_screen(std::ofstream& out) {
    const HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    // Bottom and Top are both inclusive, hence the + 1: rows 0 to 24 make 25.
    const SHORT window_rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
    // a buffer taller than the window, so that most of it is out of view
    SetConsoleScreenBufferSize(console, COORD{info.dwSize.X, static_cast<SHORT>(window_rows * 4)});
    // Read again so that the cell count and last row come from the size the console really has,
    // even if it refused the resize.
    GetConsoleScreenBufferInfo(console, &info);
    report(out, "window_rows", std::to_string(window_rows));
    report(out, "buffer_rows", std::to_string(info.dwSize.Y));

    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(console, L'x', cells, COORD{0, 0}, &done);
    // Parked away from the origin, so a cursor later reported at 0,0 must have been moved by the
    // clear.
    SetConsoleCursorPosition(console, COORD{5, static_cast<SHORT>(info.dwSize.Y - 1)});

    kestrova::clear_screen();

    std::vector<wchar_t> text(cells);
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, text.data(), cells, COORD{0, 0}, &read);
    std::size_t left = 0;
    for (DWORD i = 0; i < read; ++i) {
        left += text[i] != L' ';
    }
    GetConsoleScreenBufferInfo(console, &info);
    // The count of non-blank cells covers just the cells read, so it describes the whole buffer
    // when these two numbers match.
    report(out, "cells_read", std::to_string(read) + "/" + std::to_string(cells));
    report(out, "not_blank_after_clear", std::to_string(left));
    report(out, "cursor",
           std::to_string(info.dwCursorPosition.X) + "," + std::to_string(info.dwCursorPosition.Y));
}

void probe_read_line(std::ofstream& out) {
    const auto context = kestrova::read_console_context();
    kestrova::write_console(context, L"READY\r\n");
    for (int i = 1; i <= 3; ++i) {
        const std::wstring line = kestrova::read_line();
        // The length in wchar_t units makes empty lines and trailing spaces visible: an empty line
        // gives "0:", and "1 " gives "2:1 ".
        report(out, "line" + std::to_string(i), std::to_string(line.size()) + ":" + to_utf8(line));
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return 2;
    }
    // Binary mode keeps each line ending a single LF.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    probe_clear_screen(out);
    probe_read_line(out);
    // Written last, so its absence shows that the probe stopped early.
    report(out, "done", "1");
    return 0;
}
