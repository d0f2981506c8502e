#include <windows.h>

#include <atomic>
#include <gtest/gtest.h>

#include "../capture/capture_test_support.h"
#include "l10n/localization.h"
#include "pipeline/capture_worker.h"
#include "win32/handles.h"

namespace kestrova {
namespace {

// F1 while a capture runs: the press returns at once (the hotkey loop goes on), says so, and starts
// nothing; once the capture has ended the next press starts one.
TEST(CaptureWorker, APressDuringACaptureStartsNothingAndSaysSo) {
    build_text_table(Language::english);
    const win32::UniqueEvent release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const win32::UniqueEvent started(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    ASSERT_TRUE(release && started);
    std::atomic<int> runs{0};
    PipelineContext context;
    context.work_folder = L"C:\\work";
    CaptureWorker worker(context, [&](const PipelineContext& given) {
        EXPECT_EQ(given.work_folder, L"C:\\work");
        ++runs;
        ::SetEvent(started.get());
        ::WaitForSingleObject(release.get(), INFINITE);
    });

    const std::size_t log_start = test::log_lines().size();
    ASSERT_TRUE(worker.press());
    ASSERT_EQ(::WaitForSingleObject(started.get(), 10'000), WAIT_OBJECT_0);
    EXPECT_FALSE(worker.press());
    EXPECT_TRUE(worker.busy());
    EXPECT_TRUE(test::contains(test::log_lines_since(log_start), "Already fetching players..."));

    ::SetEvent(release.get());
    while (worker.busy()) {
        ::Sleep(10);
    }
    ASSERT_TRUE(worker.press());
    ASSERT_EQ(::WaitForSingleObject(started.get(), 10'000), WAIT_OBJECT_0);
    EXPECT_EQ(runs.load(), 2);
}

} // namespace
} // namespace kestrova
