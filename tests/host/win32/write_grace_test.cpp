#include <windows.h>

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "win32/write_grace.h"

namespace {

using namespace std::chrono_literals;
using kestrova::win32::let_writes_finish;
using kestrova::win32::WriteInProgress;

// A write that lasts `length` on a thread of its own; `done` is set after it has ended.
std::jthread write_for(std::chrono::milliseconds length, std::atomic<bool>& started,
                       std::atomic<bool>& done) {
    return std::jthread([&started, &done, length] {
        {
            const WriteInProgress writing;
            started = true;
            std::this_thread::sleep_for(length);
        }
        done = true;
    });
}

TEST(WriteGrace, TheControlHandlerWaitsForARunningWriteThenLetsTheSystemEndTheProcess) {
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    auto writer = write_for(300ms, started, done);
    while (!started) {
        std::this_thread::yield();
    }
    EXPECT_EQ(let_writes_finish(CTRL_CLOSE_EVENT), FALSE);
    EXPECT_TRUE(done);
}

TEST(WriteGrace, AWriteLongerThanTheGraceIsNotWaitedFor) {
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    auto writer = write_for(kestrova::win32::write_grace * 4, started, done);
    while (!started) {
        std::this_thread::yield();
    }
    EXPECT_EQ(let_writes_finish(CTRL_C_EVENT), FALSE);
    EXPECT_FALSE(done);
}

TEST(WriteGrace, IsRegisteredAsTheProcessControlHandler) {
    ASSERT_TRUE(kestrova::win32::install_write_grace());
    // removing a handler that was never added fails, so this says it was added
    EXPECT_NE(::SetConsoleCtrlHandler(&let_writes_finish, FALSE), FALSE);
    EXPECT_EQ(::SetConsoleCtrlHandler(&let_writes_finish, FALSE), FALSE);
}

} // namespace
