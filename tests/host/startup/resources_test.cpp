// The resources linked into kestrova.exe, read back through the system's own resource calls.

#include <windows.h>

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

#include "build_settings.h"

namespace {

// Takes the running test program's path, cuts it at the last separator and appends the name, so
// kestrova.exe must lie in the same folder as the test program.
std::wstring kestrova_path() {
    wchar_t path[MAX_PATH]{};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/")) + L"\\kestrova.exe";
}

// Looks a name up in the string table for language 0409 (US English) and code page 04B0 (Unicode).
// The result is empty when the table or the name is absent, so a comparison then fails with a
// readable message.
std::wstring version_string(const std::vector<char>& block, const wchar_t* name) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) {
        return {};
    }
    // For strings the length counts characters including the terminator, which is dropped here.
    // The zero check above keeps this subtraction from wrapping.
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

TEST(ExecutableResources, CarryTheProductVersion) {
    const std::wstring exe = kestrova_path();
    // A size of 0 means the version data could not be found or read, so nothing below would have a
    // block to query.
    const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, block.data()));

    // the project's version, as project() in the top CMakeLists.txt states it
    constexpr unsigned major = KESTROVA_VERSION_MAJOR;
    constexpr unsigned minor = KESTROVA_VERSION_MINOR;
    constexpr unsigned patch = KESTROVA_VERSION_PATCH;
    // The patch number is left out: 2, 5 and 1 would give "2.5" here.
    const std::wstring product_version = std::to_wstring(major) + L"." + std::to_wstring(minor);

    EXPECT_EQ(version_string(block, L"ProductName"), L"Kestrova");
    EXPECT_EQ(version_string(block, L"ProductVersion"), product_version);
    // The empty wide literal joins with the macro's literal and makes the whole text wide. The
    // added ".0" is the fourth part of the file version.
    EXPECT_EQ(version_string(block, L"FileVersion"), std::wstring(L"" KESTROVA_PROJECT_VERSION_TEXT) + L".0");

    // Will point into block, so it is not freed and is valid only while block lives.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each DWORD packs two parts, the first in the high word: 2 and 5 give 0x00020005. The patch
    // below sits in a high word too, with 0 as the fourth part.
    EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, (major << 16) | minor);
}

TEST(ExecutableResources, CarryTheIconAndAPerMonitorDpiLongPathManifest) {
    // Mapped as data, the program's code is not run, yet the resource calls accept the handle.
    const HMODULE exe = ::LoadLibraryExW(kestrova_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);

    EXPECT_NE(::FindResourceW(exe, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
    // Finding the group shows only that the entry exists; loading it shows that a picture can be
    // made from it.
    const HICON icon = static_cast<HICON>(::LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON, 48, 48, 0));
    EXPECT_NE(icon, nullptr);

    const HRSRC manifest = ::FindResourceW(exe, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_NE(manifest, nullptr);
    const auto* text = static_cast<const char*>(::LockResource(::LoadResource(exe, manifest)));
    // Resource data carries no promised terminator, so the size comes from the resource. The view
    // points into the module and must not be used after FreeLibrary.
    const std::string_view xml(text, ::SizeofResource(exe, manifest));
    EXPECT_NE(
        xml.find("<dpiAwareness "
                 "xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, PerMonitor<"),
        std::string_view::npos);
    // This is the older dpiAware setting, read by systems that do not know dpiAwareness.
    EXPECT_NE(xml.find(">true/pm<"), std::string_view::npos);
    EXPECT_NE(
        xml.find("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<"),
        std::string_view::npos);
    // The program starts with its caller's rights and does not ask for elevation.
    EXPECT_NE(xml.find("level=\"asInvoker\""), std::string_view::npos);
    EXPECT_NE(xml.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string_view::npos);

    // The icon was loaded without LR_SHARED, so it belongs to this test. The earlier EXPECT does
    // not stop on null, hence the check.
    if (icon != nullptr) {
        ::DestroyIcon(icon);
    }
    ::FreeLibrary(exe);
}

} // namespace
