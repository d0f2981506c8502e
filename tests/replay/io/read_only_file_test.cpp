#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <kestrova/replay/reader.h>

#include "io/read_only_file.h"
#include "replay_test_support.h"

namespace kestrova::replay {
namespace {

using testing::Bytes;
using testing::read_fixture;

TEST(ReadOnlyFile, ReadsWhatAWriterAppendsWhileItStaysOpen) {
    const Bytes battle = read_fixture("battle.wotreplay");
    testing::TempFile file("data.wotreplay", std::span(battle).first(100));
    std::ofstream writer(file.path(), std::ios::binary | std::ios::app);
    ASSERT_TRUE(writer);
    auto early = walk_packets(file.path());
    ASSERT_TRUE(early) << early.error();
    writer.write(reinterpret_cast<const char*>(battle.data() + 100),
                 static_cast<std::streamsize>(battle.size() - 100));
    writer.flush();
    auto late = walk_packets(file.path());
    ASSERT_TRUE(late) << late.error();
    EXPECT_LT(early->size(), late->size());
    EXPECT_EQ(late->size(), 9u);
    EXPECT_TRUE(open_replay_input(file.path()));
}

TEST(ReadOnlyFile, ReportsReadsPastTheEnd) {
    auto file = ReadOnlyFile::open(testing::fixture_path("small_header.wotreplay"));
    ASSERT_TRUE(file) << file.error().message();
    EXPECT_EQ(file->size(), 32u);
    std::uint8_t buffer[8];
    ASSERT_TRUE(file->read_at(24, buffer));
    auto past = file->read_at(25, buffer);
    ASSERT_FALSE(past);
    EXPECT_EQ(past.error().message(), kShortReadMessage);
}

#ifdef _WIN32
struct HandleCloser {
    void operator()(HANDLE h) const { ::CloseHandle(h); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

TEST(ReadOnlyFile, SharesTheFileWithTheGameThatWritesAndDeletesIt) {
    const Bytes battle = read_fixture("battle.wotreplay");
    testing::TempFile file("data.wotreplay", battle);
    // the game keeps write access and lets others read and delete
    UniqueHandle game(::CreateFileW(file.path().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(game.get(), INVALID_HANDLE_VALUE);
    auto data = open_replay_input(file.path());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->packets.size(), 9u);
    auto reader = ReadOnlyFile::open(file.path());
    ASSERT_TRUE(reader) << reader.error().message();
    // the game may delete the file while we still read it
    EXPECT_TRUE(::DeleteFileW(file.path().c_str()));
}
#endif

} // namespace
} // namespace kestrova::replay
