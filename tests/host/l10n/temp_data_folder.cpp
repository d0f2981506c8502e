/*
 * Gives the tests of this binary one temporary data folder. A global googletest environment
 * creates it and redirects LOCALAPPDATA before the first test, and the helpers below build their
 * paths from the root it stores.
 */
#include "temp_data_folder.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "log/data_folder.h"
#include "scoped_env.h"
#include "temp_folder.h"

namespace kestrova::test {
namespace {

// A static inside the function is built on first use, so it does not depend on the order of global
// initialisation; the path stays empty until SetUp fills it.
std::filesystem::path& root() {
    static std::filesystem::path path;
    return path;
}

class TempDataFolder : public ::testing::Environment {
public:
    void SetUp() override {
        folder_ = std::make_unique<TempFolder>("l10n");
        root() = folder_->path();
        local_app_data_ = std::make_unique<ScopedEnv>("LOCALAPPDATA", root().wstring());
        // This call also settles the data folder while the variable points at the temporary one,
        // since get_data_folder keeps its first answer.
        ASSERT_EQ(std::filesystem::path(get_data_folder()), root() / L"Kestrova");
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, so the variable stops pointing at the folder
        // before that is removed.
        local_app_data_.reset();
        folder_.reset();
    }

private:
    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<ScopedEnv> local_app_data_;
};

// Registered during static initialisation, before the tests run; googletest takes ownership of the
// object and deletes it.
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

} // namespace kestrova::test
