#include "win32/write_grace.h"

#include <condition_variable>
#include <mutex>

namespace kestrova::win32 {
namespace {

// process-wide by nature: the control handler is a plain function that the system calls on a
// thread of its own
struct Writes {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

Writes& writes() {
    static Writes instance;
    return instance;
}

} // namespace

WriteInProgress::WriteInProgress() {
    const std::lock_guard lock(writes().mutex);
    ++writes().running;
}

WriteInProgress::~WriteInProgress() {
    {
        const std::lock_guard lock(writes().mutex);
        --writes().running;
    }
    writes().ended.notify_all();
}

bool wait_for_writes(std::chrono::milliseconds limit) {
    std::unique_lock lock(writes().mutex);
    return writes().ended.wait_for(lock, limit, [] { return writes().running == 0; });
}

BOOL WINAPI let_writes_finish(DWORD) {
    static_cast<void>(wait_for_writes(write_grace));
    return FALSE;
}

bool install_write_grace() {
    return ::SetConsoleCtrlHandler(&let_writes_finish, TRUE) != FALSE;
}

} // namespace kestrova::win32
