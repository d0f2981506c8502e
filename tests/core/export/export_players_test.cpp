/*
 * Makes export_players fail once on reading the recording and once on creating the output folder,
 * and checks that each message quotes the path at fault.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

#include "export/export_players.h"

namespace kestrova::core {
namespace {

namespace fs = std::filesystem;

// Both failures come before any request, so no service is needed.
TEST(ExportPlayers, ErrorsNameThePathTheyFailedOn) {
    const fs::path folder = fs::path(::testing::TempDir()) / "kx_export_errors";
    // Leftovers of an earlier run would let "absent.wotreplay" exist or block the setup, so the
    // folder starts empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path recording = fs::path(KESTROVA_TEST_DATA) / "core" / "entry_two_tanks.wotreplay";

    const fs::path absent = folder / "absent.wotreplay";
    const auto unread = export_players(absent, folder / "players.json", Publisher::Wargaming);
    ASSERT_FALSE(unread);
    EXPECT_NE(unread.error().message.find('"' + absent.string() + '"'), std::string::npos)
        << unread.error().message;

    // a file where the players file's folder should be
    const fs::path blocker = folder / "taken";
    // The temporary stream closes at the end of the statement. A regular file now holds the name
    // the export needs as a folder.
    std::ofstream(blocker) << "x";
    const auto uncreated = export_players(recording, blocker / "players.json", Publisher::Wargaming);
    ASSERT_FALSE(uncreated);
    EXPECT_NE(uncreated.error().message.find('"' + blocker.string() + '"'), std::string::npos)
        << uncreated.error().message;
    EXPECT_FALSE(fs::exists(folder / "players.json"));

    fs::remove_all(folder);
}

} // namespace
} // namespace kestrova::core
