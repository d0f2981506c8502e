#include <windows.h>

#include <gtest/gtest.h>
#include <utility>

#include "log/utf8.h"
#include "win32/error_text.h"
#include "win32/handles.h"

namespace {

using kestrova::win32::UniqueEvent;
using kestrova::win32::UniqueFile;

// The call fails for a value that is no open handle; the flags themselves are not used. Ask before
// another handle is created, since Windows may give a closed value out again.
bool is_open(HANDLE handle) {
    DWORD flags = 0;
    return ::GetHandleInformation(handle, &flags) != 0;
}

TEST(UniqueHandle, ClosesOnceAndMovesOwnership) {
    HANDLE raw = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(raw, nullptr);
    {
        UniqueEvent first(raw);
        UniqueEvent second(std::move(first));
        EXPECT_FALSE(first.valid());
        EXPECT_EQ(second.get(), raw);
        UniqueEvent third;
        // After this move the third wrapper is the sole owner, so the end of the block closes the
        // handle through it.
        third = std::move(second);
        EXPECT_TRUE(is_open(raw));
        EXPECT_EQ(third.get(), raw);
    }
    EXPECT_FALSE(is_open(raw));
}

TEST(UniqueHandle, ResetClosesAndReleaseDoesNot) {
    HANDLE a = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    UniqueEvent owner(a);
    // The owner closes the first event and takes over the second in one call.
    owner.reset(b);
    EXPECT_FALSE(is_open(a));
    HANDLE released = owner.release();
    EXPECT_FALSE(owner.valid());
    EXPECT_TRUE(is_open(released));
    ::CloseHandle(released);
}

TEST(UniqueHandle, FailedCreateFileIsEmpty) {
    const UniqueFile file(::CreateFileW(L"Z:\\no\\such\\folder\\file.txt", GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(file);
    EXPECT_EQ(file.get(), nullptr); // INVALID_HANDLE_VALUE is stored as empty
}

TEST(Win32Error, TextNamesTheCallAndTheSystemReason) {
    const std::wstring text = kestrova::win32::win32_error_text(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.back(), L'\n');
    // The system has no text for this code, so the number is shown in decimal: 0xDEADBEEF is
    // 3735928559.
    EXPECT_EQ(kestrova::win32::win32_error_text(0xDEADBEEF), L"error 3735928559");

    ::SetLastError(ERROR_ACCESS_DENIED);
    // Reads the thread's last error, so no other system call may come between setting it and this
    // line. ERROR_ACCESS_DENIED is the 5 expected at the end.
    const std::wstring message = kestrova::win32::last_error_message(L"CreateFileW");
    EXPECT_EQ(message.rfind(L"CreateFileW failed: ", 0), 0u) << kestrova::to_utf8(message);
    EXPECT_TRUE(message.ends_with(L" (5)"));
}

} // namespace
