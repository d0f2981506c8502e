/*
 * Checks the host's log, from the tone picked for a text to the bytes that land in log.txt and on
 * standard output. The first tests compare plain functions with tables of expected values. The
 * later ones log for real: StdoutSwap puts a pipe, NUL, a console screen buffer or no handle in
 * place of standard output, a message with a marker is logged, wait_for_console_log lets pending
 * output finish, and log_lines_with reads the marker's lines back. Nothing here empties log.txt
 * between tests, so a new test needs a marker of its own.
 */
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "log/banner.h"
#include "log/host_log.h"
#include "log/log_tone.h"
#include "test_data_folder.h"
#include "win32/error_text.h"
#include "win32/handles.h"

namespace {

using kestrova::LogTone;
using kestrova::win32::UniqueFile;

std::wstring log_path() {
    return (kestrova::test::process_data_folder() / L"log.txt").wstring();
}

// Returns the raw bytes with line ends untouched, so the tests can check for a CR. A file that
// cannot be opened gives an empty string, which callers see as no matching lines.
std::string read_log() {
    std::string bytes;
    // Without FILE_SHARE_WRITE the open would fail while an appender still holds the file, and the
    // log would look empty.
    const UniqueFile file(::CreateFileW(log_path().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) {
        return bytes;
    }
    char buffer[4096];
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so the count has to be tested
    // along with the result.
    while (::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
        bytes.append(buffer, read);
    }
    return bytes;
}

// The lines of log.txt (split at LF, each keeping a CR it had) that contain `marker`.
std::vector<std::string> log_lines_with(const std::string& marker) {
    std::vector<std::string> lines;
    std::istringstream in(read_log());
    // getline also returns a last piece that has no LF after it, so an unfinished line is seen as
    // well.
    for (std::string line; std::getline(in, line);) {
        if (line.find(marker) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Replaces the process's standard output for one scope.
class StdoutSwap {
public:
    // The old handle is saved before the body replaces it. The swap holds for the whole process,
    // other threads included, and owns neither handle: the replacement must stay open for the
    // scope, so the tests declare it first.
    explicit StdoutSwap(HANDLE replacement) : saved_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
        ::SetStdHandle(STD_OUTPUT_HANDLE, replacement);
    }
    // A copy would put the saved handle back a second time, perhaps in the middle of a later swap.
    StdoutSwap(const StdoutSwap&) = delete;
    StdoutSwap& operator=(const StdoutSwap&) = delete;
    ~StdoutSwap() { ::SetStdHandle(STD_OUTPUT_HANDLE, saved_); }

private:
    HANDLE saved_;
};

// Group 1 is the message without its stamp. getline has already taken the LF and `.` matches no
// CR, so a match means exactly one CR, at the end of the line.
const std::regex stamped_line(R"(^\[\d\d:\d\d:\d\d\] (.*)\r$)");

TEST(LogTone, DependsOnTheOpeningMarkElseOnWordsFoundAnywhere) {
    const struct {
        const wchar_t* text;
        LogTone tone;
    } cases[] = {
        {L"3 errors while reading", LogTone::error},
        {L"Error in the replay", LogTone::neutral}, // the search is case-sensitive
        {L"Capture failed", LogTone::error},
        {L"Ошибка чтения", LogTone::error},
        {L"Не удалось открыть", LogTone::error},
        {L"Папка не найдена", LogTone::error},
        // an opening mark decides, past an indent; elsewhere in the text a mark is one more word
        {L"\u2705 done but failed", LogTone::success},
        {L"\u26A0 not checked (no answer, or another error)", LogTone::warning},
        {L"  \u26A0 \u043e\u0448\u0438\u0431\u043a\u0443", LogTone::warning},
        {L"\u274C \u0413\u043e\u0442\u043e\u0432\u043e", LogTone::error},
        {L"done \u2705 but failed", LogTone::error},
        {L"failed \u26A0", LogTone::error},
        {L"\u26A0 Успешно", LogTone::warning},
        {L"Предупреждение", LogTone::warning},
        {L"Найдена папка", LogTone::success},
        {L"Готово", LogTone::success},
        {L"успешно", LogTone::success},
        {L"\u2705", LogTone::success},
        {L"Initializing tank databases...", LogTone::neutral},
        {L"", LogTone::neutral},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kestrova::tone_of(c.text), c.tone) << kestrova::to_utf8(c.text);
    }
}

TEST(LogTone, MarksTheConsoleFontsLackBecomePlainCharacters) {
    // In the second row the variation selector U+FE0F goes together with its mark: two code units
    // become "[!]" and no invisible character is left behind.
    const struct {
        std::wstring_view text;
        std::wstring_view shown;
    } cases[] = {
        {L"\u274C Critical error", L"[x] Critical error"},
        {L"\u26A0\uFE0F The id could not be checked", L"[!] The id could not be checked"},
        {L"Готово \u2705", L"Готово [ok]"},
        {L"█ KESTROVA v1.3 — F1", L"█ KESTROVA v1.3 — F1"}, // what the fonts draw stays
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kestrova::console_glyphs(c.text), c.shown) << kestrova::to_utf8(c.text);
    }
}

// A console attribute holds the background in its high four bits and the foreground in the low
// four. For an error 0x17 keeps its 1 and trades the 7 for C, giving 0x1C; a neutral tone returns
// the value as it came.
TEST(LogTone, KeepsTheBackgroundAndSetsTheForeground) {
    EXPECT_EQ(kestrova::tone_attributes(LogTone::error, 0x17), 0x1C);
    EXPECT_EQ(kestrova::tone_attributes(LogTone::warning, 0x47), 0x4E);
    EXPECT_EQ(kestrova::tone_attributes(LogTone::success, 0x0F), 0x0A);
    EXPECT_EQ(kestrova::tone_attributes(LogTone::neutral, 0x1F), 0x1F);
}

TEST(HostLog, TimeStampFieldsAreZeroPadded) {
    EXPECT_EQ(kestrova::format_log_line(9, 5, 7, L"morning"), L"[09:05:07] morning");
    // An empty message still keeps the space after the bracket, which stamped_line also demands.
    EXPECT_EQ(kestrova::format_log_line(23, 59, 0, L""), L"[23:59:00] ");
}

TEST(HostLog, ConvertsBetweenUtf16AndUtf8) {
    EXPECT_EQ(kestrova::to_utf8(L"Ж\u274C"), "\xD0\x96\xE2\x9D\x8C");
    EXPECT_EQ(kestrova::from_utf8("\xD0\x96\xE2\x9D\x8C"), L"Ж\u274C");
    // A surrogate without its partner has no UTF-8 form, so it becomes U+FFFD, the bytes EF BF BD.
    // The other direction does the same for the byte FF, which UTF-8 never contains, and keeps the
    // "a" before it.
    EXPECT_EQ(kestrova::to_utf8(std::wstring(1, wchar_t(0xD800))), "\xEF\xBF\xBD"); // lone surrogate
    EXPECT_EQ(kestrova::from_utf8("a\xFF"), L"a\uFFFD");
    EXPECT_EQ(kestrova::to_utf8(L""), "");
    EXPECT_EQ(kestrova::from_utf8(""), L"");
}

TEST(HostLog, LogToFileAppendsAStampedUtf8Line) {
    kestrova::log_to_file(L"to-file marker Ошибка \u274C");
    const std::vector<std::string> lines = log_lines_with("to-file marker");
    // ASSERT leaves the test here, since lines[0] does not exist in an empty result. A count of
    // exactly one also shows that the line was not written twice.
    ASSERT_EQ(lines.size(), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, stamped_line)) << lines[0];
    // The file keeps the mark itself, E2 9D 8C, and not the "[x]" that console_glyphs would make
    // of it.
    EXPECT_EQ(match[1].str(), "to-file marker \xD0\x9E\xD1\x88\xD0\xB8\xD0\xB1\xD0\xBA\xD0\xB0 \xE2\x9D\x8C");
}

TEST(HostLog, LogMessageWritesRedirectedOutputAndTheFile) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    // 64 KiB is far more than the message needs, so the write can finish before anyone reads.
    ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 1 << 16));
    const UniqueFile reader(read_end);
    UniqueFile writer(write_end);
    {
        const StdoutSwap swap(writer.get());
        kestrova::log_message(L"message marker Готово \u2705");
        // Output may still be pending when log_message returns, so the wait has to come before the
        // swap ends and the writer is closed.
        EXPECT_TRUE(kestrova::wait_for_console_log());
    }
    // With the write end closed, a pipe that received nothing makes the read below fail instead of
    // waiting forever.
    writer.reset();
    char buffer[256];
    DWORD read = 0;
    ASSERT_TRUE(::ReadFile(reader.get(), buffer, sizeof buffer, &read, nullptr));
    // Redirected output gets UTF-8 and CR LF but no time stamp, and the mark stays E2 9C 85 rather
    // than turning into "[ok]".
    EXPECT_EQ(std::string(buffer, read),
              "message marker \xD0\x93\xD0\xBE\xD1\x82\xD0\xBE\xD0\xB2\xD0\xBE \xE2\x9C\x85\r\n");

    const std::vector<std::string> lines = log_lines_with("message marker");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], stamped_line)) << lines[0];
}

// A console that takes nothing (a selection held in the window, a pipe nobody reads) must not stop
// the thread that logs: the lines reach log.txt at once and the output, in order, once it takes them.
TEST(HostLog, ABlockedOutputHoldsUpNoCaller) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_TRUE(::CreatePipe(&read_end, &write_end, nullptr, 4096));
    const UniqueFile reader(read_end);
    const UniqueFile writer(write_end);
    const std::wstring long_text(20'000, L'x'); // more than the pipe holds: its write blocks
    {
        const StdoutSwap swap(writer.get());
        // Atomic because the test thread polls it while the caller thread sets it.
        std::atomic<bool> returned{false};
        std::thread caller([&] {
            kestrova::log_message(L"blocked first " + long_text);
            kestrova::log_message(L"blocked second");
            returned = true;
        });
        // nobody reads the pipe meanwhile; a caller that waited on the write would never return
        for (int i = 0; i < 500 && !returned; ++i) {
            ::Sleep(10);
        }
        // The loop above gives the caller up to 500 x 10 ms, about five seconds, so a slow machine
        // does not fail the test.
        EXPECT_TRUE(returned.load());
        // The second line is in the file although its output still queues behind the first, whose
        // write is stuck.
        EXPECT_EQ(log_lines_with("blocked second").size(), 1u);
        // With the pipe full the wait has to run out and report false, which also proves that the
        // output really was blocked.
        EXPECT_FALSE(kestrova::wait_for_console_log(std::chrono::milliseconds(50)));

        // Needs no lock: the drain thread alone touches it until the join, and the checks come
        // after.
        std::string output;
        std::thread drain([&] {
            char buffer[4096];
            DWORD read = 0;
            // The write end stays open here, so the pipe never reports an end; the second marker
            // is what tells the loop to stop.
            while (output.find("blocked second") == std::string::npos &&
                   ::ReadFile(reader.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
                output.append(buffer, read);
            }
        });
        EXPECT_TRUE(kestrova::wait_for_console_log(std::chrono::seconds(10)));
        drain.join();
        caller.join();
        // A missing first marker gives npos, the largest value, and fails this check. A missing
        // second one would pass it, and is caught by the size below.
        EXPECT_LT(output.find("blocked first"), output.find("blocked second"));
        // 14 + 20,000 + 2 + 16 = 20,032 bytes, where the 2 is the CR LF of the first message. An
        // exact total shows that nothing was lost, repeated or stamped.
        EXPECT_EQ(output.size(), std::string("blocked first ").size() + long_text.size() + 2 +
                                     std::string("blocked second\r\n").size());
    }
}

TEST(HostLog, LogMessageWithoutOutputHandleSkipsTheFile) {
    {
        const StdoutSwap swap(nullptr);
        kestrova::log_message(L"no-output marker");
    }
    // No wait is needed before reading, because a line bound for log.txt is there by the time
    // log_message returns.
    EXPECT_TRUE(log_lines_with("no-output marker").empty());
}

// The rows of the banner the console draws are echoed but kept out of log.txt; only a message that
// opens with a lettered row's prefix counts, and log_to_file keeps everything.
TEST(HostLog, BannerRowsStayOutOfTheFileButNotOutOfLogToFile) {
    // NUL swallows the output but is a real handle. With a null one log_message would skip the
    // file for each case, and the rows expected to be kept would fail.
    const UniqueFile nul(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
    const std::wstring row_one = std::wstring(kestrova::banner_row(0));
    const std::wstring row_three_prefix = std::wstring(kestrova::banner_row_prefix(2));
    const struct {
        std::wstring message;
        bool kept;
    } cases[] = {
        {row_one, false},
        {std::wstring(kestrova::banner_row(1)), false},
        {std::wstring(kestrova::banner_row(4)), false},
        {row_three_prefix + L" and more", false},
        {L" " + row_one, true},                                          // not at position 0
        {row_three_prefix.substr(0, row_three_prefix.size() - 1), true}, // shorter than the prefix
        {std::wstring(kestrova::banner_row(5)), true},                   // a blank row
        {L"Initializing tank databases...", true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The marker goes at the end of the message, so the opening that decides the case is left
        // as it is.
        const std::string marker = "#banner case " + std::to_string(i);
        {
            const StdoutSwap swap(nul.get());
            kestrova::log_message(cases[i].message + kestrova::from_utf8(marker));
            kestrova::wait_for_console_log();
        }
        // log_message adds one line or none, then log_to_file adds one in either case: a kept
        // message counts 1 and then 2, a banner row 0 and then 1.
        EXPECT_EQ(log_lines_with(marker).size(), cases[i].kept ? 1u : 0u) << marker;
        kestrova::log_to_file(cases[i].message + kestrova::from_utf8(marker));
        EXPECT_EQ(log_lines_with(marker).size(), cases[i].kept ? 2u : 1u) << marker;
    }
}

// A real console: colours are set for the message and the previous attributes come back.
TEST(HostLog, LogMessageColoursConsoleText) {
    // a console of our own when the test runs without one (its output goes to a pipe)
    const bool allocated = ::AllocConsole() != 0;
    const UniqueFile screen(::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                        CONSOLE_TEXTMODE_BUFFER, nullptr));
    if (!screen) {
        // the pseudo-terminal run registered beside this one insists on the console
        if (std::getenv("KESTROVA_REQUIRE_CONSOLE") != nullptr) {
            FAIL() << kestrova::to_utf8(kestrova::win32::last_error_message(L"AllocConsole"));
        }
        GTEST_SKIP() << "no console here: "
                     << kestrova::to_utf8(kestrova::win32::last_error_message(L"AllocConsole"));
    }
    // A background other than black shows whether the tones keep it; the three messages below all
    // start from 0x17.
    ASSERT_TRUE(::SetConsoleTextAttribute(screen.get(), 0x17));
    {
        const StdoutSwap swap(screen.get());
        kestrova::log_message(L"an error here");
        kestrova::log_message(L"\u26A0 careful");
        kestrova::log_message(L"plain words");
        EXPECT_TRUE(kestrova::wait_for_console_log());
    }
    auto attribute_at = [&](SHORT x, SHORT y) {
        // Stays 0 if the read fails, which equals none of the values expected below.
        WORD attribute = 0;
        DWORD read = 0;
        ::ReadConsoleOutputAttribute(screen.get(), &attribute, 1, COORD{x, y}, &read);
        return attribute;
    };
    auto text_of_row = [&](SHORT y, DWORD length) {
        std::wstring text(length, L' ');
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(screen.get(), text.data(), length, COORD{0, y}, &read);
        // Cut to the number of cells actually read, so a failed call gives an empty text instead
        // of the blanks it was filled with.
        return text.substr(0, read);
    };
    EXPECT_EQ(text_of_row(0, 13), L"an error here");
    EXPECT_EQ(attribute_at(0, 0), 0x1C);
    EXPECT_EQ(attribute_at(2, 1), 0x1E);
    // The neutral message follows a warning, so 0x17 here shows that the yellow did not leak into
    // the next line.
    EXPECT_EQ(attribute_at(0, 2), 0x17);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(::GetConsoleScreenBufferInfo(screen.get(), &info));
    // This is the attribute for text still to be written, not that of a cell on the screen.
    EXPECT_EQ(info.wAttributes, 0x17);
    EXPECT_EQ(info.dwCursorPosition.Y, 3); // each message ended with CR LF
    if (allocated) {
        ::FreeConsole();
    }
}

// One line as another appender of log.txt writes it: an append-only handle, the shared append
// lock, one write.
void append_as_other_writer(const std::wstring& path, const std::string& line) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA makes the system put each write at the current end
    // of the file, so it cannot overwrite another writer's line. The read right is there for
    // LockFileEx, which needs read or write access on the handle.
    const UniqueFile file(::CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_ALWAYS, 0, nullptr));
    // The lock covers a single byte at an offset the appenders agree on, split here into its low
    // and high 32 bits. It excludes only those who lock that same byte.
    OVERLAPPED range{};
    range.Offset = static_cast<DWORD>(kestrova::log_append_lock_offset & 0xFFFFFFFFu);
    range.OffsetHigh = static_cast<DWORD>(kestrova::log_append_lock_offset >> 32);
    // Without LOCKFILE_FAIL_IMMEDIATELY the call waits for its turn. ASSERT is allowed here
    // because the function returns void.
    ASSERT_TRUE(::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range));
    DWORD written = 0;
    ::WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    ::UnlockFileEx(file.get(), 0, 1, 0, &range);
}

// Both loggers and a third appender of the kind the core is (message + LF, no time stamp) write
// at once: every line must arrive, whole.
TEST(HostLog, ConcurrentLinesStayWhole) {
    const UniqueFile nul(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
    const StdoutSwap swap(nul.get());
    // Lacks the "concurrent " marker, so it is not counted below.
    kestrova::log_to_file(L"prime the path");
    // Must stay at ten or less, because the patterns below accept a single digit for the thread.
    // Three kinds of three threads with 100 lines each make 900 lines, 300 per kind.
    constexpr int threads_per_kind = 3;
    constexpr int lines_each = 100;
    const std::wstring path = log_path();
    std::vector<std::thread> threads;
    for (int t = 0; t < threads_per_kind; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < lines_each; ++i) {
                kestrova::log_message(L"concurrent message " + std::to_wstring(t) + L" " +
                                      std::to_wstring(i));
            }
        });
        threads.emplace_back([t] {
            for (int i = 0; i < lines_each; ++i) {
                kestrova::log_to_file(L"concurrent file " + std::to_wstring(t) + L" " + std::to_wstring(i));
            }
        });
        // `t` is copied because the loop goes on changing it; `path` may be a reference because it
        // outlives the joins.
        threads.emplace_back([t, &path] {
            for (int i = 0; i < lines_each; ++i) {
                append_as_other_writer(path, "[core] concurrent core " + std::to_string(t) + " " +
                                                 std::to_string(i) + "\n");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The swap and the NUL handle are still in place here, so the queued messages have somewhere
    // to go.
    EXPECT_TRUE(kestrova::wait_for_console_log());
    const std::regex host_line(R"(^\[\d\d:\d\d:\d\d\] concurrent (message|file) (\d) (\d+)\r$)");
    const std::regex core_line(R"(^\[core\] concurrent (core) (\d) (\d+)$)");
    std::map<std::string, int> counts;
    int torn = 0;
    // Two lines run together match neither pattern and count as torn. A line broken inside its
    // marker is not found at all, and then the totals at the end come up short.
    for (const std::string& line : log_lines_with("concurrent ")) {
        std::smatch match;
        if (std::regex_match(line, match, host_line) || std::regex_match(line, match, core_line)) {
            ++counts[match[1].str()];
        } else {
            ++torn;
            ADD_FAILURE() << "torn line: " << line;
        }
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(counts["message"], threads_per_kind * lines_each);
    EXPECT_EQ(counts["file"], threads_per_kind * lines_each);
    EXPECT_EQ(counts["core"], threads_per_kind * lines_each);
}

} // namespace
