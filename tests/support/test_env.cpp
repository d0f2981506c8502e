#include "test_env.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

#include <kestrova/text/utf16.h>

namespace kestrova::test {

namespace fs = std::filesystem;

#ifdef _WIN32

namespace {

std::optional<std::wstring> get_raw(const std::wstring& name) {
    const DWORD n = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (n == 0) {
        return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt : std::optional<std::wstring>(L"");
    }
    std::wstring value(n, L'\0');
    value.resize(GetEnvironmentVariableW(name.c_str(), value.data(), n));
    return value;
}

void set_raw(const std::wstring& name, const std::optional<std::wstring>& value) {
    SetEnvironmentVariableW(name.c_str(), value ? value->c_str() : nullptr);
}

} // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), previous_(get_raw(text::wide_from_utf8_lossy(name_))) {
    set_raw(text::wide_from_utf8_lossy(name_),
            value ? std::optional<std::wstring>(text::wide_from_utf8_lossy(*value)) : std::nullopt);
}

ScopedEnv::ScopedEnv(std::string name, const std::wstring& value)
    : name_(std::move(name)), previous_(get_raw(text::wide_from_utf8_lossy(name_))) {
    set_raw(text::wide_from_utf8_lossy(name_), value);
}

ScopedEnv::~ScopedEnv() {
    set_raw(text::wide_from_utf8_lossy(name_), previous_);
}

std::string unix_path(const fs::path& path) {
    std::string text = path.generic_string();
    if (text.size() >= 2 && (text[0] == 'Z' || text[0] == 'z') && text[1] == ':') {
        text.erase(0, 2);
    }
    return text;
}

namespace {
fs::path test_root() {
    return fs::path("Z:" KESTROVA_SERVICES_TEST_TMP);
}
int process_id() {
    return static_cast<int>(GetCurrentProcessId());
}
} // namespace

#else

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) {
        previous_ = old;
    }
    if (value) {
        setenv(name_.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

std::string unix_path(const fs::path& path) {
    return path.string();
}

namespace {
fs::path test_root() {
    return fs::path(KESTROVA_SERVICES_TEST_TMP);
}
int process_id() {
    return static_cast<int>(getpid());
}
} // namespace

#endif

TestDir::TestDir(std::string_view name) {
    static std::atomic<int> counter{0};
    path_ = test_root() /
            (std::string(name) + "-" + std::to_string(process_id()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TestDir::~TestDir() {
    if (!::testing::Test::HasFailure()) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> read_lines(const fs::path& path) {
    const std::string text = read_file(path);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> core_log_lines(const fs::path& local_app_data) {
    const auto file = local_app_data / "Kestrova" / "log.txt";
    return fs::exists(file) ? read_lines(file) : std::vector<std::string>{};
}

} // namespace kestrova::test
