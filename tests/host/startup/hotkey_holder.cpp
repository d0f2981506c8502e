// Stands in for another program that holds a global hotkey: registers F1 for its own thread, sets
// the event named by its first argument, and keeps the key until the process is ended.

#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return 2;
    }
    if (!::RegisterHotKey(nullptr, 1, MOD_NOREPEAT, VK_F1)) {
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
    }
    return 0;
}
