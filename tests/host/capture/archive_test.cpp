#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "capture/archive_scan.h"
#include "capture/live_copy.h"
#include "capture/work_files.h"
#include "capture_test_support.h"
#include "log/utf8.h"

namespace kestrova {
namespace {

using test::capture_fixture;
using test::read_bytes;

std::vector<unsigned char> local_header(std::string_view name, std::uint32_t size, std::uint16_t method = 0,
                                        std::string_view extra = "") {
    std::vector<unsigned char> header(30, 0);
    const auto put = [&header](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            header[at + i] = static_cast<unsigned char>(value >> (8 * i));
        }
    };
    put(0, LocalHeaderScanner::signature, 4);
    put(8, method, 2);
    put(18, size, 4);
    put(22, size, 4);
    put(26, static_cast<std::uint32_t>(name.size()), 2);
    put(28, static_cast<std::uint32_t>(extra.size()), 2);
    header.insert(header.end(), name.begin(), name.end());
    header.insert(header.end(), extra.begin(), extra.end());
    return header;
}

// An archive-like byte string: junk, another entry, then the wanted one with its data.
struct Layout {
    std::vector<unsigned char> bytes;
    std::uint64_t data_offset = 0;
};

Layout sample_layout() {
    Layout layout;
    layout.bytes.assign(37, 'j');
    const auto other = local_header("meta.json", 2);
    layout.bytes.insert(layout.bytes.end(), other.begin(), other.end());
    layout.bytes.insert(layout.bytes.end(), {'{', '}'});
    const auto wanted = local_header("data.wotreplay", 5, 0, "xtra");
    layout.bytes.insert(layout.bytes.end(), wanted.begin(), wanted.end());
    layout.data_offset = layout.bytes.size();
    layout.bytes.insert(layout.bytes.end(), {'h', 'e', 'l', 'l', 'o'});
    return layout;
}

TEST(LocalHeaderScanner, FindsTheEntryWhereverTheChunksAreCut) {
    const Layout layout = sample_layout();
    // every single cut, including cuts inside the header, its name and its extra field
    for (std::size_t cut = 0; cut <= layout.bytes.size(); ++cut) {
        LocalHeaderScanner scanner("data.wotreplay");
        std::optional<LocalEntry> found = scanner.feed({layout.bytes.data(), cut});
        if (!found) {
            found = scanner.feed({layout.bytes.data() + cut, layout.bytes.size() - cut});
        }
        ASSERT_TRUE(found) << "cut at " << cut;
        EXPECT_EQ(found->data_offset, layout.data_offset) << "cut at " << cut;
        EXPECT_EQ(found->compressed_size, 5u);
        EXPECT_EQ(found->method, 0u);
    }
}

TEST(LocalHeaderScanner, KeepsOnlyBytesNotScannedYetAndReportsNothingWithoutTheEntry) {
    LocalHeaderScanner scanner("data.wotreplay");
    const std::vector<unsigned char> junk(1000, 'j');
    EXPECT_FALSE(scanner.feed(junk));
    EXPECT_EQ(scanner.pending(), 29u); // fewer than a header's 30 bytes are left unscanned
    const auto other = local_header("meta.json", 0);
    EXPECT_FALSE(scanner.feed(other));
    EXPECT_LT(scanner.pending(), 30u);
}

class ArchiveExtraction : public test::CaptureTest {
protected:
    bool extract(const wchar_t* fixture) {
        const win32::UniqueFile archive = open_for_reading(capture_fixture(fixture));
        EXPECT_TRUE(archive);
        return archive && extract_archive_entry(archive.get(), destination_);
    }
    test::TempFolder work_;
    std::filesystem::path destination_ = work_.path() / L"out" / L"data_1.wotreplay";
};

TEST_F(ArchiveExtraction, CopiesTheStoredEntryExactly) {
    // the entry is followed by another one, which must not reach the copy
    for (const wchar_t* fixture : {L"stored.wotbreplay", L"straddling.wotbreplay"}) {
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
