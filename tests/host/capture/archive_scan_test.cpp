/*
 * Builds byte strings shaped like zip local file headers and feeds them to LocalHeaderScanner in
 * pieces. The tests check that the wanted entry is found at the right data offset wherever the
 * input is split, and how many bytes are held back when it is absent.
 */
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string_view>
#include <vector>

#include "capture/archive_scan.h"

namespace kestrova {
namespace {

std::vector<unsigned char> local_header(std::string_view name, std::uint32_t size, std::uint16_t method = 0,
                                        std::string_view extra = "") {
    std::vector<unsigned char> header(30, 0);
    const auto put = [&header](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            // Zip fields are little-endian, so a size of 5 at offset 18 becomes 05 00 00 00.
            header[at + i] = static_cast<unsigned char>(value >> (8 * i));
        }
    };
    put(0, LocalHeaderScanner::signature, 4);
    put(8, method, 2);
    // Compressed and uncompressed size are equal, as they are for a stored entry (method 0).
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
    // Taken before the data is appended: 37 junk bytes, 30 + 9 for the first header, 2 for its
    // data and 30 + 14 + 4 for the wanted header make 126.
    layout.data_offset = layout.bytes.size();
    layout.bytes.insert(layout.bytes.end(), {'h', 'e', 'l', 'l', 'o'});
    return layout;
}

TEST(LocalHeaderScanner, FindsTheEntryWhereverTheChunksAreCut) {
    const Layout layout = sample_layout();
    // every single cut, including cuts inside the header, its name and its extra field
    for (std::size_t cut = 0; cut <= layout.bytes.size(); ++cut) {
        LocalHeaderScanner scanner("data.wotreplay");
        // The first and last cuts make one of the two chunks empty, which the scanner must accept
        // as well.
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
    // A header could still begin in the last 29 bytes and be completed by the next chunk, so these
    // must be kept.
    EXPECT_EQ(scanner.pending(), 29u); // fewer than a header's 30 bytes are left unscanned
    const auto other = local_header("meta.json", 0);
    EXPECT_FALSE(scanner.feed(other));
    EXPECT_LT(scanner.pending(), 30u);
}

} // namespace
} // namespace kestrova
