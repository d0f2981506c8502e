#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::test {

// Sets an environment variable (or removes it, given nothing) for the scope; restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value);
#ifdef _WIN32
    // Any UTF-16 value, unpaired surrogates included.
    ScopedEnv(std::string name, const std::wstring& value);
#endif
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string name_;
#ifdef _WIN32
    std::optional<std::wstring> previous_;
#else
    std::optional<std::string> previous_;
#endif
};

// A fresh folder for one test under the build tree; removed afterwards unless the test failed.
class TestDir {
public:
    explicit TestDir(std::string_view name);
    TestDir(const TestDir&) = delete;
    TestDir& operator=(const TestDir&) = delete;
    ~TestDir();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view child) const { return path_ / child; }

private:
    std::filesystem::path path_;
};

// The path as the Linux side sees it: Windows tests run under Wine, whose Z: drive is the root folder.
std::string unix_path(const std::filesystem::path& path);

std::string read_file(const std::filesystem::path& path);
// The file's lines without their line feeds (a last line without one is kept).
std::vector<std::string> read_lines(const std::filesystem::path& path);
// The core log for LOCALAPPDATA set to `local_app_data`.
std::vector<std::string> core_log_lines(const std::filesystem::path& local_app_data);

} // namespace kestrova::test
