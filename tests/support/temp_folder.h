#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrova::test {

// A fresh folder for one test under the build tree, which Wine shows as its Z: drive, so that a
// Linux helper the test starts (the statistics server) reaches the same files. Removed with
// everything in it afterwards, unless the test that made it failed, so that a failure leaves its
// files to read.
class TempFolder {
public:
    explicit TempFolder(std::string_view name);
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& child) const { return path_ / child; }
    // The path of `name` inside, as the Win32 calls under test take it.
    std::wstring file(const std::filesystem::path& name) const { return (path_ / name).wstring(); }

private:
    bool in_test_;
    std::filesystem::path path_;
};

} // namespace kestrova::test
