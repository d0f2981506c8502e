/*
 * Checks the core's log writer, which appends lines to Kestrova/log.txt under LOCALAPPDATA. The
 * variable is set before core_log is called, and the file is read back afterwards. Logging must
 * not disturb its caller: without a usable folder the line is dropped silently. Lines from other
 * writers and from parallel threads have to survive next to its own.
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
using test::TempFolder;

TEST(CoreLog, AppendsTheBareMessageAfterWhatIsThere) {
    const TempFolder dir("core-log-append");
    const ScopedEnv local("LOCALAPPDATA", dir.path().string());
    fs::create_directories(dir / "Kestrova");
    // Binary mode keeps the host's \r\n as written, and the temporary stream is closed before the
    // first core_log. The core ends its own lines with \n alone and passes bytes beyond ASCII
    // through unchanged.
    std::ofstream(dir / "Kestrova" / "log.txt", std::ios::binary) << "[12:00:00] host line\r\n";

    core_log("[tank_db] initialization complete");
    core_log("[wg] GET \xd0\x9a");

    EXPECT_EQ(test::read_file(dir / "Kestrova" / "log.txt"),
              "[12:00:00] host line\r\n[tank_db] initialization complete\n[wg] GET \xd0\x9a\n");
}

TEST(CoreLog, CreatesMissingFolders) {
    const TempFolder dir("core-log-folders");
    // a trailing separator gets no second one
    const ScopedEnv local("LOCALAPPDATA", (dir / "not" / "there").string() + "/");

    core_log("[tank_db] fetch x");

    EXPECT_EQ(test::read_file(dir / "not" / "there" / "Kestrova" / "log.txt"), "[tank_db] fetch x\n");
}

TEST(CoreLog, IsSilentWithoutAUsableLocalAppData) {
    const TempFolder dir("core-log-silent");
    // Kept so that the working folder can be put back before the temporary folder goes. It is
    // process-wide and would affect later tests.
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
        const ScopedEnv invalid("LOCALAPPDATA", dir.path().wstring() + L"\\bad\xD800");
#else
        const ScopedEnv invalid("LOCALAPPDATA", (dir / "bad\xff").string());
#endif
        core_log("[tank_db] dropped");
    }
    // One check covers the three cases above: a relative "Kestrova" or a folder made from the
    // invalid value would leave an entry here.
    fs::current_path(previous_folder);
    EXPECT_TRUE(fs::is_empty(dir.path()));

    // the folder is a file: opening fails, and that failure is swallowed too
    std::ofstream(dir / "Kestrova") << "not a folder";
    const ScopedEnv blocked("LOCALAPPDATA", dir.path().string());
    core_log("[tank_db] dropped");
    EXPECT_EQ(test::read_file(dir / "Kestrova"), "not a folder");
}

#ifdef _WIN32
TEST(CoreLog, SharesTheFileWithOtherWriters) {
    const TempFolder dir("core-log-sharing");
    const ScopedEnv local("LOCALAPPDATA", dir.path().string());
    fs::create_directories(dir / "Kestrova");
    // the host's logger or a reader may hold the file open; the core must still get in, and they too
    const auto path = (dir / "Kestrova" / "log.txt").wstring();
    // The handle shares reading, writing and deleting, and stays open across both core_log calls.
    // FILE_APPEND_DATA without general write access makes its writes go to the current end of the
    // file.
    HANDLE other = CreateFileW(path.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    core_log("[wg] first");
    DWORD written = 0;
    // 17 is the length of the text: 10 for the time in brackets, 1 blank, 4 letters and \r\n. It
    // must land between the two core lines, not over the first.
    EXPECT_TRUE(WriteFile(other, "[00:00:00] host\r\n", 17, &written, nullptr));
    core_log("[wg] second");
    CloseHandle(other);
    EXPECT_EQ(test::read_file(dir / "Kestrova" / "log.txt"), "[wg] first\n[00:00:00] host\r\n[wg] second\n");
}
#endif

TEST(CoreLog, ConcurrentLinesStayWhole) {
#ifdef _WIN32
    if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
        GTEST_SKIP() << "Wine appends through FILE_APPEND_DATA handles by seeking to the end and then "
                        "writing, so concurrent appenders lose lines there; Windows appends atomically";
    }
#endif
    const TempFolder dir("core-log-concurrent");
    const ScopedEnv local("LOCALAPPDATA", dir.path().string());
    constexpr int threads = 8;
    constexpr int lines_per_thread = 400;
    // Thread and index make each line unique, and the filler letter shows whose text a torn line
    // holds. The filler length varies from 50 to below 950: for i = 30, 1110 % 900 is 210, so it
    // is 260 characters.
    const auto line = [](int t, int i) {
        return "[wg] t" + std::to_string(t) + " i" + std::to_string(i) + " " +
               std::string(50 + (i * 37) % 900, static_cast<char>('a' + t));
    };

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run; the
        // rest outlives them and can be shared by reference.
        workers.emplace_back([&, t] {
            for (int i = 0; i < lines_per_thread; ++i) {
                core_log(line(t, i));
            }
        });
    }
    for (auto& worker : workers) {
        // Joining comes before reading, so all 8 * 400 = 3200 lines have been handed to core_log
        // by then.
        worker.join();
    }

    std::multiset<std::string> expected;
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < lines_per_thread; ++i) {
            expected.insert(line(t, i));
        }
    }
    const auto written = test::core_log_lines(dir.path());
    EXPECT_EQ(written.size(), expected.size());
    std::multiset<std::string> missing = expected;
    std::vector<std::string> broken;
    for (const auto& l : written) {
        // Order between threads is not fixed, so lines are crossed off a multiset. Erasing by
        // iterator removes one copy, so a line written twice counts as foreign the second time.
        if (const auto it = missing.find(l); it != missing.end()) {
            missing.erase(it);
        } else {
            // Cut to 80 characters to keep the failure message readable.
            broken.push_back(l.substr(0, 80));
        }
    }
    EXPECT_TRUE(missing.empty() && broken.empty())
        << missing.size() << " lines missing, " << broken.size()
        << " torn or foreign, first: " << (broken.empty() ? std::string() : broken.front());
}

} // namespace
} // namespace kestrova::core
