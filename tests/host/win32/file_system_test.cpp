#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "win32/file_system.h"

namespace kestrova::win32 {
namespace {

namespace fs = std::filesystem;

TEST(ExtendedLengthPath, OnlyLongAbsolutePathsTakeThePrefix) {
    const std::wstring deep = LR"(C:\)" + std::wstring(300, L'a');
    EXPECT_EQ(extended_length_path(LR"(C:\Games\replays)"), LR"(C:\Games\replays)");
    EXPECT_EQ(extended_length_path(deep), LR"(\\?\)" + deep);
    EXPECT_EQ(extended_length_path(L"C:/" + std::wstring(300, L'a')), LR"(\\?\)" + deep);
    EXPECT_EQ(extended_length_path(LR"(\\server\share\)" + std::wstring(300, L'b')),
              LR"(\\?\UNC\server\share\)" + std::wstring(300, L'b'));
    EXPECT_EQ(extended_length_path(LR"(\\?\)" + deep), LR"(\\?\)" + deep);
    EXPECT_EQ(extended_length_path(std::wstring(300, L'r')), std::wstring(300, L'r')); // relative
}

// A folder deeper than MAX_PATH, as a player's replays folder may be, is listed whole, folders and
// files apart.
// Removes a tree of any depth through the listing under test and the extended form.
void remove_tree(const fs::path& folder) {
    for (const fs::path& child : list_folder(folder, EntryKind::folder).entries) {
        remove_tree(child);
    }
    for (const fs::path& file : list_folder(folder, EntryKind::regular_file).entries) {
        ::DeleteFileW(extended_length_path(file.native()).c_str());
    }
    ::RemoveDirectoryW(extended_length_path(folder.native()).c_str());
}

TEST(ListFolder, ListsFoldersAndFilesBelowMaxPath) {
    // a folder of this run's own: another run of the suite may be listing its own at the same time
    const fs::path root =
        fs::path(testing::TempDir()) / (L"kestrova-long-listing-" + std::to_wstring(::GetCurrentProcessId()) +
                                        L"-" + std::to_wstring(::GetTickCount64()));
    std::wstring deep = root.native();
    while (deep.size() < MAX_PATH + 40) {
        deep += L"\\" + std::wstring(40, L'd');
    }
    // made through the extended form: the plain one is capped at MAX_PATH
    for (std::size_t at = root.native().size(); at != std::wstring::npos; at = deep.find(L'\\', at + 1)) {
        ::CreateDirectoryW(extended_length_path(deep.substr(0, at)).c_str(), nullptr);
    }
    ASSERT_TRUE(::CreateDirectoryW(extended_length_path(deep).c_str(), nullptr) ||
                ::GetLastError() == ERROR_ALREADY_EXISTS);
    for (const wchar_t* name : {L"recording_a.wotbreplay", L"recording_b.tbreplay"}) {
        ASSERT_TRUE(::CreateDirectoryW(extended_length_path(deep + L"\\" + name).c_str(), nullptr));
    }
    const HANDLE file = ::CreateFileW(extended_length_path(deep + L"\\data.wotreplay").c_str(), GENERIC_WRITE,
                                      0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    ::CloseHandle(file);

    const FolderListing folders = list_folder(deep, EntryKind::folder);
    EXPECT_TRUE(folders.complete);
    std::vector<std::wstring> names;
    for (const fs::path& path : folders.entries) {
        EXPECT_EQ(path.parent_path().native(), deep);
        names.push_back(path.filename().native());
    }
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"recording_a.wotbreplay", L"recording_b.tbreplay"}));
    const FolderListing files = list_folder(deep, EntryKind::regular_file);
    ASSERT_EQ(files.entries.size(), 1u);
    EXPECT_EQ(files.entries[0].filename().native(), L"data.wotreplay");

    // a folder that cannot be listed is no empty folder: nothing may be decided over it
    const FolderListing missing = list_folder(root / L"missing", EntryKind::folder);
    EXPECT_TRUE(missing.entries.empty());
    EXPECT_FALSE(missing.complete);
    remove_tree(root);
    EXPECT_EQ(::GetFileAttributesW(root.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
} // namespace kestrova::win32
