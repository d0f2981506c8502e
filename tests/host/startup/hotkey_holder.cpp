// Stands in for another program: with only an event name it holds F1, as a program that uses the
// key does; with "--window" after it, it shows a window of its own in front, as a game does. It sets
// the named event once ready and runs until the process is ended.

#include <windows.h>

#include <string_view>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return 2;
    }
    const bool window = argc > 2 && std::wstring_view(argv[2]) == L"--window";
    if (window) {
        const HWND shown =
            ::CreateWindowExW(0, L"STATIC", L"kestrova test game", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                              200, 120, nullptr, nullptr, nullptr, nullptr);
        if (shown == nullptr) {
            return 5;
        }
        ::SetForegroundWindow(shown);
    } else if (!::RegisterHotKey(nullptr, 1, MOD_NOREPEAT, VK_F1)) {
        return 3;
    }
    const HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
    if (ready == nullptr) {
        return 4;
    }
    ::SetEvent(ready);
    ::CloseHandle(ready);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::DispatchMessageW(&message);
    }
    return 0;
}
