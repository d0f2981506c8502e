/*
 * Checks how the data folder is derived, created and remembered. folder_of_module_path is tested
 * on plain strings, compute_data_folder with LOCALAPPDATA set and unset, and get_data_folder from
 * several threads at once. compute_data_folder follows the variable on each call, whereas
 * get_data_folder keeps its first answer for the whole process.
 */
#include <windows.h>

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "log/data_folder.h"
#include "scoped_env.h"
#include "temp_folder.h"
#include "test_data_folder.h"

namespace {

using kestrova::test::ScopedEnv;

TEST(DataFolder, FolderOfModulePath) {
    const struct {
        const wchar_t* module;
        const wchar_t* folder;
    } cases[] = {
        {L"C:\\Games\\Kestrova\\kestrova.exe", L"C:\\Games\\Kestrova"},
        {L"C:\\Games\\\\kestrova.exe", L"C:\\Games"},
        {L"C:\\kestrova.exe", L"C:\\"},
        {L"\\\\server\\share\\kestrova.exe", L"\\\\server\\share"},
        {L"D:/tools/kestrova.exe", L"D:/tools"},
        {L"kestrova.exe", L""},
    };
    // The separators before the file name go, even a doubled one, but a drive root keeps its
    // backslash, because "C:" alone means the current folder of that drive. A name without any
    // folder gives an empty string.
    for (const auto& c : cases) {
        EXPECT_EQ(kestrova::folder_of_module_path(c.module), c.folder);
    }
}

TEST(DataFolder, ComputedUnderLocalAppDataWithMissingParents) {
    const kestrova::test::TempFolder folder("data-folder");
    // Neither deep nor er exists yet, so the call has to create the whole chain and not just the
    // last folder.
    const std::filesystem::path local = folder.path() / L"deep" / L"er";
    const ScopedEnv local_app_data("LOCALAPPDATA", local.wstring());
    const std::filesystem::path data = kestrova::compute_data_folder();
    EXPECT_EQ(data, local / L"Kestrova");
    EXPECT_TRUE(std::filesystem::is_directory(data));
}

TEST(DataFolder, ExecutableFolderWithoutLocalAppData) {
    const ScopedEnv no_local_app_data("LOCALAPPDATA", std::nullopt);
    const std::wstring exe_folder = kestrova::get_exe_folder();
    EXPECT_EQ(kestrova::compute_data_folder(), exe_folder);
    wchar_t module[MAX_PATH];
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    // The expected folder is worked out separately from the module path, so get_exe_folder is not
    // only compared with itself.
    EXPECT_EQ(std::filesystem::path(module).parent_path(), std::filesystem::path(exe_folder));
}

TEST(DataFolder, RememberedOnceAndMigratedOnce) {
    // The variable has to be prepared before the first get_data_folder call, since that call fixes
    // the folder for good.
    const std::filesystem::path expected = kestrova::test::prepare_process_local_app_data() / L"Kestrova";
    std::vector<std::thread> threads;
    // Sized before the threads start and never resized, so each thread can write its own element
    // without a lock.
    std::vector<std::wstring> seen(8);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = kestrova::get_data_folder(); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::wstring& folder : seen) {
        EXPECT_EQ(std::filesystem::path(folder), expected);
    }
    // a later change of the variable does not move the data folder
    const ScopedEnv elsewhere("LOCALAPPDATA", std::wstring(L"C:\\elsewhere"));
    EXPECT_EQ(std::filesystem::path(kestrova::get_data_folder()), expected);
    // Eight calls racing each other and one more after the variable changed must still add up to a
    // single migration.
    EXPECT_EQ(kestrova::test::migration_runs.load(), 1);
}

} // namespace
