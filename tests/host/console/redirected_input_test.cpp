// read_line on a redirected standard input: a real pipe stands in for the file or the pipe a script
// hands the program. The end of the input ends the process, so every case stops before it.

#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "console/console.h"
#include "win32/handles.h"

namespace kestrova {
namespace {

using win32::UniqueFile;

class RedirectedInput {
public:
    explicit RedirectedInput(const std::string& bytes) {
        HANDLE read_end = nullptr;
        HANDLE write_end = nullptr;
        if (!::CreatePipe(&read_end, &write_end, nullptr, 0)) {
            ADD_FAILURE() << "CreatePipe failed: " << ::GetLastError();
            return;
        }
        read_end_.reset(read_end);
        const UniqueFile writer(write_end); // closed at once: what follows the bytes is the end
        DWORD written = 0;
        EXPECT_TRUE(
            ::WriteFile(writer.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        saved_ = ::GetStdHandle(STD_INPUT_HANDLE);
        ::SetStdHandle(STD_INPUT_HANDLE, read_end_.get());
    }
    RedirectedInput(const RedirectedInput&) = delete;
    RedirectedInput& operator=(const RedirectedInput&) = delete;
    ~RedirectedInput() { ::SetStdHandle(STD_INPUT_HANDLE, saved_); }

private:
    UniqueFile read_end_;
    HANDLE saved_ = nullptr;
};

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(RedirectedInput, ReadsUtf8LinesAsTheConsoleWouldGiveThem) {
    const std::wstring ascii_line(600, L'a');
    const std::wstring cyrillic_line(600, L'\u0416');
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::wstring> lines;
    } cases[] = {
        {"CR LF and LF endings", "1\r\n2\n", {L"1", L"2"}},
        {"nothing else trimmed", " 1 \r\n\r\n01\r\n", {L" 1 ", L"", L"01"}},
        {"UTF-8",
         "\xD0\xA3\xD0\xBA\xD1\x80\xD0\xB0\xD1\x97\xD0\xBD\xD1\x81\xD1\x8C\xD0\xBA\xD0\xB0\n",
         {L"Українська"}},
        {"last line without an end", "C:\\Games\\replays", {L"C:\\Games\\replays"}},
        // 511 characters at a time, the rest kept for the next read; counted in characters, not bytes
        {"long line", std::string(600, 'a') + "\r\n", {ascii_line.substr(0, 511), ascii_line.substr(511)}},
        {"long line of two-byte letters",
         repeated("\xD0\x96", 600) + "\n",
         {cyrillic_line.substr(0, 511), cyrillic_line.substr(511)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RedirectedInput input(c.bytes);
        for (const std::wstring& line : c.lines) {
            EXPECT_EQ(read_line(), line);
        }
    }
}

} // namespace
} // namespace kestrova
