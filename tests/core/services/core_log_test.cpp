/*
 * Checks that core_log appends lines to Kestrova/log.txt under the folder named by LOCALAPPDATA,
 * and that it gives up quietly when it can't. Each test points that variable at a folder of its
 * own before it logs, then reads the file back. The last test has several threads write at once
 * and compares the lines without regard to their order.
 */
#include "log/core_log.h"
#include "test_env.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace kestrova::core {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::TestDir;

TEST(CoreLog, AppendsTheBareMessageAfterWhatIsThere) {
    const TestDir dir("core-log-append");
    const ScopedEnv local("LOCALAPPDATA", dir.path().string());
    fs::create_directories(dir / "Kestrova");
    // The temporary stream closes at the end of the statement, so the line is on disk before
    // core_log opens the file.
    std::ofstream(dir / "Kestrova" / "log.txt", std::ios::binary) << "[12:00:00] host line\r\n";

    core_log("[tank_db] initialization complete");
    core_log("[wg] GET \xd0\x9a");

    // The host's CR LF stays, the core's own lines end in LF alone, and the two bytes of the UTF-8
    // letter arrive unchanged.
    EXPECT_EQ(test::read_file(dir / "Kestrova" / "log.txt"),
              "[12:00:00] host line\r\n[tank_db] initialization complete\n[wg] GET \xd0\x9a\n");
}

TEST(CoreLog, CreatesMissingFolders) {
    const TestDir dir("core-log-folders");
    // a trailing separator gets no second one
    const ScopedEnv local("LOCALAPPDATA", (dir / "not" / "there").string() + "/");

    core_log("[tank_db] fetch x");

    EXPECT_EQ(test::read_file(dir / "not" / "there" / "Kestrova" / "log.txt"), "[tank_db] fetch x\n");
}

TEST(CoreLog, IsSilentWithoutAUsableLocalAppData) {
    const TestDir dir("core-log-silent");
    const auto previous_folder = fs::current_path();
    fs::current_path(dir.path()); // where an empty value would put a relative "Kestrova"
    {
        const ScopedEnv unset("LOCALAPPDATA", std::nullopt);
        core_log("[tank_db] dropped");
    }
    {
        const ScopedEnv empty("LOCALAPPDATA", "");
        core_log("[tank_db] dropped");
    }
    {
#ifdef _WIN32
        // A lone surrogate is not valid UTF-16, so this value has no proper conversion to UTF-8.
        const ScopedEnv invalid("LOCALAPPDATA", dir.path().wstring() + L"\\bad\xD800");
#else
        // The byte 0xff never occurs in valid UTF-8.
        const ScopedEnv invalid("LOCALAPPDATA", (dir / "bad\xff").string());
#endif
        core_log("[tank_db] dropped");
    }
    // The current folder belongs to the whole process, so it has to be put back for the tests that
    // follow.
    fs::current_path(previous_folder);
    EXPECT_TRUE(fs::is_empty(dir.path()));

    // the folder is a file: opening fails, and that failure is swallowed too
    std::ofstream(dir / "Kestrova") << "not a folder";
    const ScopedEnv blocked("LOCALAPPDATA", dir.path().string());
    core_log("[tank_db] dropped");
    EXPECT_EQ(test::read_file(dir / "Kestrova"), "not a folder");
}

TEST(CoreLog, ConcurrentLinesStayWhole) {
    const TestDir dir("core-log-concurrent");
    const ScopedEnv local("LOCALAPPDATA", dir.path().string());
    constexpr int threads = 8;
    constexpr int lines_per_thread = 400;
    const auto line = [](int t, int i) {
        // The length runs from 50 to 949 and the letter depends on the thread, so a line torn or
        // mixed with another would match no expected line. For example, i = 1 gives 87 letters.
        return "[wg] t" + std::to_string(t) + " i" + std::to_string(i) + " " +
               std::string(50 + (i * 37) % 900, static_cast<char>('a' + t));
    };

#ifdef _WIN32
    // another writer holding the file open, as the host's logger may, must not lock the core out
    const auto path = (dir / "Kestrova" / "log.txt").wstring();
    fs::create_directories(dir / "Kestrova");
    // The sharing flags let others open the file for writing as well, and OPEN_ALWAYS creates it,
    // since only its folder exists so far.
    HANDLE other =
        CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
#endif
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop changes it while the thread is already running.
        workers.emplace_back([&, t] {
            for (int i = 0; i < lines_per_thread; ++i) {
                core_log(line(t, i));
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
#ifdef _WIN32
    CloseHandle(other);
#endif

    // Threads may interleave in whatever order, but each of the 3200 lines must be there exactly
    // once, which a multiset compares.
    std::multiset<std::string> expected;
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < lines_per_thread; ++i) {
            expected.insert(line(t, i));
        }
    }
    const auto written = test::core_log_lines(dir.path());
    EXPECT_EQ(std::multiset<std::string>(written.begin(), written.end()), expected);
}

} // namespace
} // namespace kestrova::core
