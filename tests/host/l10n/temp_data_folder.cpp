#include "temp_data_folder.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "log/data_folder.h"

namespace kestrova::testing {
namespace {

std::filesystem::path& root() {
    static std::filesystem::path path;
    return path;
}

class TempDataFolder : public ::testing::Environment {
public:
    void SetUp() override {
        root() = std::filesystem::temp_directory_path() /
                 (L"kestrova-l10n-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(GetTickCount()));
        std::filesystem::create_directories(root());
        // _wputenv_s updates both the runtime's copy and the process environment
        ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", root().c_str()), 0);
        ASSERT_EQ(std::filesystem::path(get_data_folder()), root() / L"Kestrova");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root(), ignored);
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new TempDataFolder);

} // namespace

std::filesystem::path data_folder() {
    return root() / L"Kestrova";
}

void write_config(const char* bytes) {
    const auto path = data_folder() / L"config.json";
    if (bytes == nullptr) {
        std::filesystem::remove(path);
        return;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::filesystem::path log_file() {
    return data_folder() / L"log.txt";
}

} // namespace kestrova::testing
