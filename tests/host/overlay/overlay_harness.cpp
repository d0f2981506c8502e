// Runs the real overlay in a test process and answers commands on standard input, one per line,
// so that a driver outside Wine can take screenshots between them:
//   rects                     both windows' rectangles and visibility
//   alpha                     both windows' layered alpha
//   post <message> <wparam>   a thread message to the overlay (message 1..8 from 0x8001)
//   drag <allies|enemies> <dx> <dy>   presses the left button in the window and moves it with SendInput
//   toggle <work folder>      the F2 handler
//   live <path>               whether a live recording is seen at a path
//   restart                   starts the overlay again on the same launch record
//   quit
// Every answer ends with a line "ok".
// Usage: overlay_harness <data folder> <players file> <recording folder or -> <settings file> [status]

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "capture/recording_folder.h"
#include "l10n/localization.h"
#include "log/utf8.h"
#include "overlay/overlay_app.h"
#include "overlay/overlay_launch.h"
#include "overlay/overlay_thread.h"
#include "pipeline/run_state.h"
#include "pipeline/toggle_overlay.h"

namespace {

using namespace kestrova;

HWND window_named(const std::string& name) {
    return ::FindWindowW(overlay::overlay_window_class,
                         name == "enemies" ? overlay::enemies_window_title : overlay::allies_window_title);
}

void print_rect(const char* name) {
    const HWND window = window_named(name);
    RECT rect{};
    if (window == nullptr || ::GetWindowRect(window, &rect) == FALSE) {
        std::printf("%s none\n", name);
        return;
    }
    std::printf("%s %ld %ld %ld %ld %d\n", name, rect.left, rect.top, rect.right, rect.bottom,
                ::IsWindowVisible(window) != FALSE ? 1 : 0);
}

void send_mouse(DWORD flags, int x, int y) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((x * 65535LL) / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    input.mi.dy = static_cast<LONG>((y * 65535LL) / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    ::SendInput(1, &input, sizeof input);
    ::Sleep(30);
}

void drag(const std::string& name, int dx, int dy) {
    RECT rect{};
    const HWND window = window_named(name);
    if (window == nullptr || ::GetWindowRect(window, &rect) == FALSE) {
        std::printf("no window\n");
        return;
    }
    // inside the title line, away from any cell
    const int x = (rect.left + rect.right) / 2;
    const int y = rect.top + 12;
    send_mouse(0, x, y);
    send_mouse(MOUSEEVENTF_LEFTDOWN, x, y);
    constexpr int steps = 8;
    for (int step = 1; step <= steps; ++step) {
        send_mouse(0, x + dx * step / steps, y + dy * step / steps);
    }
    send_mouse(MOUSEEVENTF_LEFTUP, x + dx, y + dy);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) {
        std::fputs(
            "usage: overlay_harness <data folder> <players file> <recording folder or -> <settings file>\n",
            stderr);
        return 2;
    }
    ::SetEnvironmentVariableW(L"LOCALAPPDATA", argv[1]);
    build_text_table(Language::english);
    overlay::OverlayLaunch launch;
    launch.players_file = argv[2];
    launch.recording_folder = std::wstring(argv[3]) == L"-" ? std::wstring() : std::wstring(argv[3]);
    launch.settings_file = argv[4];
    if (argc > 5) {
        launch.status_message = argv[5];
    }
    pipeline::RunState state;
    state.overlay.start(launch);

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "rects") {
            print_rect("allies");
            print_rect("enemies");
        } else if (command == "alpha") {
            for (const char* name : {"allies", "enemies"}) {
                BYTE alpha = 0;
                DWORD flags = 0;
                ::GetLayeredWindowAttributes(window_named(name), nullptr, &alpha, &flags);
                std::printf("%s %u\n", name, alpha);
            }
        } else if (command == "post") {
            int message = 0;
            long long wparam = 0;
            words >> message >> wparam;
            // raw ids and parameters: the driver also sends what no sender would
            const bool posted = state.overlay.post(
                {static_cast<UINT>(WM_APP + message), static_cast<WPARAM>(static_cast<INT_PTR>(wparam))});
            std::printf("posted %d\n", posted ? 1 : 0);
        } else if (command == "drag") {
            std::string name;
            int dx = 0;
            int dy = 0;
            words >> name >> dx >> dy;
            drag(name, dx, dy);
        } else if (command == "toggle") {
            std::string folder;
            std::getline(words >> std::ws, folder);
            pipeline::toggle_overlay(state, from_utf8(folder), launch.recording_folder);
        } else if (command == "live") {
            std::string path;
            std::getline(words >> std::ws, path);
            std::printf("live %d\n", has_live_recording(std::filesystem::path(from_utf8(path))) ? 1 : 0);
        } else if (command == "restart") {
            state.overlay.start(launch);
        } else if (command == "quit") {
            std::printf("ok\n");
            std::fflush(stdout);
            break;
        }
        std::printf("ok\n");
        std::fflush(stdout);
    }
    return 0;
}
