// Name rules of recording folders and work files, and the stamp sequence.

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "capture/millisecond_stamp.h"
#include "capture/recording_rules.h"
#include "capture/work_file_names.h"

namespace kestrova {
namespace {

struct NameCase {
    std::string name;
    bool recording;
};

TEST(RecordingFolderName, FollowsTheThreeRulesInUtf8Bytes) {
    const std::string cyrillic_two = "\xD0\xAF\xD0\xAF"; // two letters, four bytes
    const std::vector<NameCase> cases{
        {"recording_ab.wotbreplay", true},            // rule B, 23 bytes
        {"recording_a.wotbreplay", true},             // rule B, exactly 22
        {"recording_.wotbreplay", false},             // 21 bytes
        {"recording_x.tbreplay", true},               // rule C, 20 bytes
        {"recording_.tbreplay", false},               // 19 bytes
        {"recording___nick__.wotbreplay.part", true}, // rule A: need not end with the suffix
        {"recording___n__.wotbreplay", true},         // rule A, exactly 26
        {"recording___n__.wotbrepla", false},         // no "__.wotbreplay"
        {"Recording_nick.wotbreplay", false},         // case-sensitive
        {"recording_nick.WOTBREPLAY", false},
        {"recording_nick.wotbreplay.old", false},            // B needs the suffix at the end
        {"recording_" + cyrillic_two + ".wotbreplay", true}, // 25 bytes, 23 characters
        {"recording_" + cyrillic_two + ".tbreplay", true},
        {"replays", false},
        {"", false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(is_recording_folder_name(c.name), c.recording) << c.name;
    }
}

TEST(RecordingFolderCleanup, KeepsTheTimeClosestToNowAndTheEarlierOnATie) {
    const std::uint64_t now = 10'000;
    EXPECT_EQ(closest_to_now(std::vector<std::uint64_t>{1'000, 9'000, 12'000}, now), 1u);
    EXPECT_EQ(closest_to_now(std::vector<std::uint64_t>{10'500, 9'500}, now), 0u); // tie: the first
    EXPECT_EQ(closest_to_now(std::vector<std::uint64_t>{0, 10'600, 9'500}, now), 2u);
    EXPECT_EQ(closest_to_now(std::vector<std::uint64_t>{7}, now), 0u);
}

TEST(MillisecondStamp, NextStampNeverRepeatsOrGoesBack) {
    EXPECT_EQ(next_stamp(100, 250), 250u);
    EXPECT_EQ(next_stamp(250, 250), 251u); // same millisecond
    EXPECT_EQ(next_stamp(251, 200), 252u); // the clock went back
}

TEST(WorkFileNames, AreComparedAfterLoweringAsciiLetters) {
    struct Case {
        const char* name;
        bool players, temporary, copy;
    };
    for (const Case& c : {
             Case{"players_1.json", true, false, false},
             Case{"PLAYERS_OLD.JSON", true, false, false},
             Case{"players_.json", true, false, false},
             Case{"players_1.json.bak", false, false, false},
             Case{"players1.json", false, false, false},
             Case{"x.wotreplay.tmp", false, true, false},
             Case{"data_1.wotreplay.tmp", false, true, false},
             Case{"data_.wotreplay", false, false, true}, // 15 bytes
             Case{"DATA_7.WOTREPLAY", false, false, true},
             Case{"data.wotreplay", false, false, false},
         }) {
        EXPECT_EQ(is_players_file_name(c.name), c.players) << c.name;
        EXPECT_EQ(is_temporary_copy_name(c.name), c.temporary) << c.name;
        EXPECT_EQ(is_recording_copy_name(c.name), c.copy) << c.name;
    }
    for (const auto& [name, temporary] :
         {std::pair{"players_13396.json.0a1b2c3d4e5f60718293.tmp", true},
          std::pair{"PLAYERS_1.JSON.ABCDEF.TMP", true}, std::pair{"players_1.json.tmp", false},
          std::pair{"players_1.json.notes.tmp", false}, std::pair{"players_1.json", false},
          std::pair{"x.json.0a.tmp", false}}) {
        EXPECT_EQ(is_temporary_players_name(name), temporary) << name;
    }
    EXPECT_TRUE(is_temporary_of("players_2.json.0a.tmp", "PLAYERS_2.json"));
    EXPECT_FALSE(is_temporary_of("players_2.json.0a.tmp", "players_22.json"));
}

TEST(ExtraFolderAttempts, TriesEachFolderOnceForEachBattle) {
    ExtraFolderAttempts attempts;
    const std::wstring kept = LR"(C:\replays\recording_Nick.wotbreplay)";
    const std::wstring extra = LR"(C:\replays\recording_Other.wotbreplay)";
    const std::wstring second = LR"(C:\replays\recording_Third.wotbreplay)";
    EXPECT_TRUE(attempts.first_try(kept, 100, extra));
    EXPECT_FALSE(attempts.first_try(kept, 100, extra)); // the next poll of the same battle
    EXPECT_TRUE(attempts.first_try(kept, 100, second));
    EXPECT_FALSE(attempts.first_try(kept, 100, second));
    // the game made its folder anew for the next battle: one more try each
    EXPECT_TRUE(attempts.first_try(kept, 200, extra));
    EXPECT_FALSE(attempts.first_try(kept, 200, extra));
    // another folder kept beside them is another battle too
    EXPECT_TRUE(attempts.first_try(second, 200, extra));
}

} // namespace
} // namespace kestrova
