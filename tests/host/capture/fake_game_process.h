#pragma once

// fake-game.exe (built next to the test programs) as a child process whose output lines the test
// reads: "live: <path>" once the live file exists, "ended" once the recording folder is gone.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "win32/handles.h"

namespace kestrova::test {

inline std::wstring test_program_folder() {
    wchar_t path[MAX_PATH]{};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L"\\/"));
}

class FakeGame {
public:
    explicit FakeGame(const std::vector<std::wstring>& arguments) {
        std::wstring command = L"\"" + test_program_folder() + L"\\fake-game.exe\"";
        for (const std::wstring& argument : arguments) {
            command += L" \"" + argument + L"\"";
        }
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        win32::UniqueFile write_end;
        if (!::CreatePipe(output_.put(), write_end.put(), &inherit, 0)) {
            return;
        }
        ::SetHandleInformation(output_.get(), HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = write_end.get();
        startup.hStdError = write_end.get();
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        PROCESS_INFORMATION info{};
        if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &info)) {
            process_.reset(info.hProcess);
            ::CloseHandle(info.hThread);
        }
    }
    FakeGame(const FakeGame&) = delete;
    FakeGame& operator=(const FakeGame&) = delete;
    ~FakeGame() {
        if (process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(process_.get(), 3);
            ::WaitForSingleObject(process_.get(), 5000);
        }
    }

    // The next output line; nothing once the program's output has ended.
    std::optional<std::string> next_line() {
        std::string line;
        char c = 0;
        DWORD read = 0;
        while (::ReadFile(output_.get(), &c, 1, &read, nullptr) && read == 1) {
            if (c == '\n') {
                return line;
            }
            line += c;
        }
        return line.empty() ? std::nullopt : std::optional(line);
    }

    // The path after "live: ", once the program has printed it.
    std::optional<std::string> wait_live() {
        while (const auto line = next_line()) {
            if (line->starts_with("live: ")) {
                return line->substr(6);
            }
        }
        return std::nullopt;
    }

    [[nodiscard]] bool running() const {
        return process_ && ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
    }

    // Waits for the program to end; its exit code, or nothing after 60 s.
    std::optional<DWORD> wait_exit() {
        if (!process_ || ::WaitForSingleObject(process_.get(), 60'000) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        ::GetExitCodeProcess(process_.get(), &code);
        return code;
    }

private:
    win32::UniqueFile output_;
    win32::UniqueHandle<win32::traits::KernelObject> process_;
};

} // namespace kestrova::test
