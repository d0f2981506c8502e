/*
 * Creates a separate folder for each object and removes it at the end unless its test failed. The
 * name joins the caller's text, the process id and a counter, as in "replay-4711-0", so neither
 * parallel test processes nor folders within one process collide.
 */
#include "temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <gtest/gtest.h>
#include <string>

namespace kestrova::test {

namespace {

#ifdef _WIN32
const std::filesystem::path root("Z:" KESTROVA_TEST_TMP);
unsigned long process_id() {
    return GetCurrentProcessId();
}
#else
const std::filesystem::path root(KESTROVA_TEST_TMP);
unsigned long process_id() {
    return static_cast<unsigned long>(getpid());
}
#endif

} // namespace

// Asking for the test here also makes sure GoogleTest's singleton outlives a folder held in a static.
TempFolder::TempFolder(std::string_view name)
    : in_test_(::testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
    static std::atomic<unsigned> counter{0};
    path_ = root / (std::string(name) + "-" + std::to_string(process_id()) + "-" + std::to_string(counter++));
    // Process ids come round again, so a folder kept by an earlier failed run may have this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    if (!in_test_ || !::testing::Test::HasFailure()) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

} // namespace kestrova::test
