/*
 * Reads replay files while someone else holds them open, as happens with a recording in progress.
 * Each test puts a file on disk, or takes a fixture, and opens it through the library. Some then
 * append to it or delete it while a second handle is open, and compare what the reader delivers
 * with the bytes known to have been written.
 */
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include <kestrova/replay/reader.h>

#include "io/read_only_file.h"
#include "replay_test_support.h"

namespace kestrova::replay {
namespace {

using test::Bytes;
using test::read_fixture;

TEST(ReadOnlyFile, ReadsWhatAWriterAppendsWhileItStaysOpen) {
    const Bytes battle = read_fixture("battle.wotreplay");
    // The file starts with the first 100 bytes of the battle; the rest is appended later through
    // the stream that stays open.
    test::TempFile file("data.wotreplay", std::span(battle).first(100));
    std::ofstream writer(file.path(), std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer);
    auto early = walk_packets(file.path());
    ASSERT_TRUE(early) << early.error();
    writer.write(reinterpret_cast<const char*>(battle.data() + 100),
                 static_cast<std::streamsize>(battle.size() - 100));
    // Without the flush, bytes could still wait in the stream's own buffer, and the second walk
    // would miss them because the writer is not closed.
    writer.flush();
    auto late = walk_packets(file.path());
    ASSERT_TRUE(late) << late.error();
    // The cut file is read without an error and yields just the packets found so far; the complete
    // one has nine.
    EXPECT_LT(early->size(), late->size());
    EXPECT_EQ(late->size(), 9u);
    EXPECT_TRUE(open_replay_input(file.path()));
}

// A live recording grows while it is read: the game appends between two chunks. The reader must go
// on to the new end, past the buffer it sized from the first look, and keep every byte in order.
TEST(WholeFileReader, ReadsToTheEndOfAFileThatGrowsWhileItIsRead) {
    // The sizes below are given in chunks, so each case keeps its meaning when the chunk size
    // changes.
    constexpr std::size_t chunk = WholeFileReader::kChunkSize;
    struct Case {
        const char* name;
        std::size_t initial;
        std::vector<std::size_t> appended; // after the first, second, ... chunk
    };
    const Case cases[] = {
        {"one byte", 2 * chunk + 10, {1}},
        {"one chunk", 2 * chunk + 10, {chunk}},
        {"several growths", chunk / 2, {3 * chunk + 7, 1, 2 * chunk, 5}},
        {"from a small file", 10, {chunk + 1}},
    };
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 bits(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Holds the content the file will have in the end; the file itself starts with the first
        // c.initial bytes. For "several growths" that end is 5.5 chunks and 13 bytes, from a start
        // of half a chunk.
        Bytes all(c.initial);
        for (const std::size_t n : c.appended) {
            all.resize(all.size() + n);
        }
        std::ranges::generate(all, [&] { return static_cast<std::uint8_t>(bits()); });
        test::TempFile file("data.wotreplay", std::span(all).first(c.initial));
        std::ofstream writer(file.path(), std::ios::binary | std::ios::app);
        ASSERT_TRUE(writer);

        std::size_t written = c.initial;
        std::size_t chunks = 0;
        std::vector<std::uint64_t> opened_sizes;
        // The callback stands in for the game: it runs between two chunks and appends the next
        // piece before the reader looks for more.
        auto read = WholeFileReader::read(
            file.path(), [&](std::span<const std::uint8_t> so_far, std::uint64_t opened_size) {
                opened_sizes.push_back(opened_size);
                // What has been read so far must be a prefix of the final content, so a lost or
                // swapped chunk shows up at the step where it happens.
                EXPECT_TRUE(std::ranges::equal(so_far, std::span(all).first(so_far.size())));
                // Once the pieces are used up, the callback just counts, and the reader can meet a
                // real end of file.
                if (chunks < c.appended.size()) {
                    writer.write(reinterpret_cast<const char*>(all.data() + written),
                                 static_cast<std::streamsize>(c.appended[chunks]));
                    writer.flush();
                    written += c.appended[chunks];
                }
                ++chunks;
            });
        ASSERT_TRUE(read) << read.error().message();
        // Holds only if the callback ran at least once for each piece, so that every growth took
        // place.
        EXPECT_EQ(written, all.size());
        EXPECT_TRUE(std::ranges::equal(read->bytes(), all));
        // the size seen when the file was opened, however much it grew after
        EXPECT_EQ(opened_sizes, std::vector<std::uint64_t>(chunks, c.initial));
    }
}

TEST(ReadOnlyFile, ReportsReadsPastTheEnd) {
    auto file = ReadOnlyFile::open(test::fixture_path("small_header.wotreplay"));
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_EQ(file->size(), 32u);
    std::uint8_t buffer[8];
    // The file has 32 bytes: 24 + 8 ends exactly at its end, while 25 + 8 = 33 is one too many.
    // The second read is an error and not a shorter result of 7 bytes.
    ASSERT_TRUE(file->read_at(24, buffer));
    auto past = file->read_at(25, buffer);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().message(), kShortReadMessage);
}

#ifdef _WIN32
// HANDLE is a void pointer, so unique_ptr can hold it, but it has to be given back with
// CloseHandle instead of delete.
struct HandleCloser {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

TEST(ReadOnlyFile, SharesTheFileWithTheGameThatWritesAndDeletesIt) {
    const Bytes battle = read_fixture("battle.wotreplay");
    test::TempFile file("data.wotreplay", battle);
    // the game keeps write access and lets others read and delete
    UniqueHandle game(::CreateFileW(file.path().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, not with null, so a null check would
    // not notice it.
    ASSERT_NE(game.get(), INVALID_HANDLE_VALUE);
    // The handle above has write access, so this open succeeds only if the reader in turn agrees
    // to share writing.
    auto data = open_replay_input(file.path());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->packets.size(), 9u);
    // Kept open across the deletion below. DeleteFileW succeeds only when each open handle of the
    // file shares deletion, so this checks the reader's share mode.
    auto reader = ReadOnlyFile::open(file.path());
    ASSERT_TRUE(reader) << reader.error().message();
    // the game may delete the file while we still read it
    EXPECT_TRUE(::DeleteFileW(file.path().c_str()));
}
#endif

} // namespace
} // namespace kestrova::replay
