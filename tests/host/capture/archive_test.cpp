/*
 * Extracts the recording from fixture archives and compares the result byte for byte with
 * growing.wotreplay. Two tests pass an open archive handle and a destination to
 * extract_archive_entry; the last goes through copy_live_recording, giving it an archive file
 * where other callers give a folder.
 */
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "capture/archive_entry.h"
#include "capture/live_copy.h"
#include "capture/work_files.h"
#include "capture_test_support.h"
#include "log/utf8.h"

namespace kestrova {
namespace {

using test::capture_fixture;
using test::read_bytes;

class ArchiveExtraction : public test::CaptureTest {
protected:
    bool extract(const wchar_t* fixture) {
        const win32::UniqueFile archive = open_for_reading(capture_fixture(fixture));
        EXPECT_TRUE(archive);
        // EXPECT_TRUE records a failure but does not stop, so the && keeps an invalid handle from
        // reaching the extraction.
        return archive && extract_archive_entry(archive.get(), destination_);
    }
    test::TempFolder work_{"capture"};
    // Must stay below work_, from which it is initialised. Nothing here creates the "out" folder.
    std::filesystem::path destination_ = work_.path() / L"out" / L"data_1.wotreplay";
};

TEST_F(ArchiveExtraction, CopiesTheStoredEntryExactly) {
    // the entry is followed by another one, which must not reach the copy
    for (const wchar_t* fixture : {L"stored.wotbreplay", L"straddling.wotbreplay"}) {
        // Both rounds use the same destination, so the second has to replace the copy left by the
        // first.
        ASSERT_TRUE(extract(fixture)) << fixture;
        EXPECT_EQ(read_bytes(destination_), read_bytes(capture_fixture(L"growing.wotreplay")));
        EXPECT_FALSE(std::filesystem::exists(destination_.wstring() + L".tmp"));
    }
}

TEST_F(ArchiveExtraction, RefusesCompressedAndMissingEntries) {
    EXPECT_FALSE(extract(L"deflated.wotbreplay"));
    EXPECT_FALSE(extract(L"no_entry.wotbreplay"));
    EXPECT_FALSE(std::filesystem::exists(destination_));
    EXPECT_FALSE(std::filesystem::exists(destination_.wstring() + L".tmp"));
}

TEST_F(ArchiveExtraction, CopyLiveRecordingTakesAnArchiveFile) {
    const auto copy = copy_live_recording(capture_fixture(L"stored.wotbreplay"), work_.path());
    ASSERT_TRUE(copy);
    EXPECT_EQ(read_bytes(*copy), read_bytes(capture_fixture(L"growing.wotreplay")));
    EXPECT_TRUE(is_recording_copy_name(to_utf8(copy->filename().wstring())));
}

} // namespace
} // namespace kestrova
