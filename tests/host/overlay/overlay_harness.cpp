// Runs the real overlay in a test process and answers commands on standard input, one per line,
// so that a driver outside Wine can take screenshots between them:
//   rects                     both windows' rectangles and visibility
//   alpha                     both windows' layered alpha
//   styles                    both windows' extended styles, in decimal
//   post <message> <wparam>   a thread message to the overlay (message 1..8 from 0x8001)
//   drag <allies|enemies> <dx> <dy>   presses the left button in the window and moves it with SendInput
//   click <allies|enemies>    a left click on the window's title line, with SendInput
//   game [topmost]            opens a window of this program that takes the focus, as the game would;
//                             "topmost": a borderless topmost one over the whole screen, as some games are
//   above                     whether each overlay window is above the game window
//   active                    whether an overlay window is the foreground window

//   key                       presses and releases K with SendInput
//   screen                    the screen size, the primary monitor's work area and the windows' DPI
//   focus                     whether the game window is in the foreground, and the K presses it got
//   toggle <work folder>      the F2 handler
//   live <path>               whether a live recording is seen at a path
//   restart                   starts the overlay again on the same launch record
//   quit
// Every answer ends with a line "ok".
// Usage: overlay_harness <data folder> <players file> <recording folder or -> <settings file> [status]

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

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

// A point inside the window's title line, away from any cell.
std::optional<POINT> title_point(const std::string& name) {
    RECT rect{};
    const HWND window = window_named(name);
    if (window == nullptr || ::GetWindowRect(window, &rect) == FALSE) {
        std::printf("no window\n");
        return std::nullopt;
    }
    return POINT{(rect.left + rect.right) / 2, rect.top + 12};
}

void click(const std::string& name) {
    if (const std::optional<POINT> at = title_point(name)) {
        send_mouse(0, at->x, at->y);
        send_mouse(MOUSEEVENTF_LEFTDOWN, at->x, at->y);
        send_mouse(MOUSEEVENTF_LEFTUP, at->x, at->y);
    }
}

void drag(const std::string& name, int dx, int dy) {
    const std::optional<POINT> at = title_point(name);
    if (!at) {
        return;
    }
    const int x = at->x;
    const int y = at->y;
    send_mouse(0, x, y);
    send_mouse(MOUSEEVENTF_LEFTDOWN, x, y);
    constexpr int steps = 8;
    for (int step = 1; step <= steps; ++step) {
        send_mouse(0, x + dx * step / steps, y + dy * step / steps);
    }
    send_mouse(MOUSEEVENTF_LEFTUP, x + dx, y + dy);
}

// Whether `window` comes before `below` in the z-order.
bool is_above(HWND window, HWND below) {
    for (HWND at = ::GetWindow(below, GW_HWNDPREV); at != nullptr; at = ::GetWindow(at, GW_HWNDPREV)) {
        if (at == window) {
            return true;
        }
    }
    return false;
}

// Stands in for the game: an ordinary window that has the focus and counts the K presses it gets.
class Game {
public:
    ~Game() {
        if (window_ != nullptr) {
            ::PostMessageW(window_, WM_CLOSE, 0, 0);
        }
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void open(bool topmost) {
        if (thread_.joinable()) {
            return;
        }
        topmost_ = topmost;
        thread_ = std::thread([this] { run(); });
        while (!ready_.load()) {
            ::Sleep(10);
        }
        ::SetForegroundWindow(window_);
        ::Sleep(200);
    }

    [[nodiscard]] HWND window() const { return window_; }
    [[nodiscard]] bool in_front() const { return window_ != nullptr && ::GetForegroundWindow() == window_; }
    [[nodiscard]] int keys() const { return keys_.load(); }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto* game = reinterpret_cast<Game*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_KEYDOWN && wparam == 'K' && game != nullptr) {
            ++game->keys_;
            return 0;
        }
        if (message == WM_DESTROY) {
            ::PostQuitMessage(0);
        }
        return ::DefWindowProcW(window, message, wparam, lparam);
    }

    void run() {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = &Game::procedure;
        window_class.hInstance = ::GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"KestrovaTestGame";
        ::RegisterClassW(&window_class);
        window_ = topmost_
                      ? ::CreateWindowExW(WS_EX_TOPMOST, window_class.lpszClassName, L"Game", WS_POPUP, 0, 0,
                                          ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN),
                                          nullptr, nullptr, window_class.hInstance, nullptr)
                      : ::CreateWindowExW(0, window_class.lpszClassName, L"Game", WS_OVERLAPPEDWINDOW, 500,
                                          500, 400, 300, nullptr, nullptr, window_class.hInstance, nullptr);
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ::ShowWindow(window_, SW_SHOW);
        ready_.store(true);
        MSG message{};
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }

    std::thread thread_;
    bool topmost_ = false;
    HWND window_ = nullptr;
    std::atomic<bool> ready_{false};
    std::atomic<int> keys_{0};
};

void press_key(WORD key) {
    INPUT inputs[2]{};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
    ::Sleep(100);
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
    Game game;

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
        } else if (command == "styles") {
            for (const char* name : {"allies", "enemies"}) {
                const auto extended =
                    static_cast<unsigned long>(::GetWindowLongPtrW(window_named(name), GWL_EXSTYLE));
                std::printf("%s %lu\n", name, extended);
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
        } else if (command == "above") {
            std::printf("above allies %d enemies %d\n",
                        is_above(window_named("allies"), game.window()) ? 1 : 0,
                        is_above(window_named("enemies"), game.window()) ? 1 : 0);
        } else if (command == "active") {
            const HWND front = ::GetForegroundWindow();
            std::printf("active %d\n",
                        front == window_named("allies") || front == window_named("enemies") ? 1 : 0);
        } else if (command == "click") {
            std::string name;
            words >> name;
            click(name);
        } else if (command == "game") {
            std::string kind;
            words >> kind;
            game.open(kind == "topmost");
            std::printf("game %d\n", game.in_front() ? 1 : 0);
        } else if (command == "key") {
            press_key('K');
        } else if (command == "screen") {
            MONITORINFO info{};
            info.cbSize = sizeof info;
            ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
            RECT area{};
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
            std::printf("screen %d %d work %ld %ld %ld %ld spi %ld %ld %ld %ld dpi %u %u\n",
                        ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), info.rcWork.left,
                        info.rcWork.top, info.rcWork.right, info.rcWork.bottom, area.left, area.top,
                        area.right, area.bottom, ::GetDpiForWindow(window_named("allies")),
                        ::GetDpiForWindow(window_named("enemies")));
        } else if (command == "focus") {
            std::printf("focus %d keys %d\n", game.in_front() ? 1 : 0, game.keys());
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
