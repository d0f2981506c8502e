// Name rules of recording folders, work files and nicknames, and the stamp sequence.

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "capture/millisecond_stamp.h"
#include "capture/recording_rules.h"
#include "capture/work_file_names.h"
#include "pipeline/author_nick.h"

namespace kestrova {
namespace {

// The name is a std::string because some cases are joined from pieces at run time.
struct NameCase {
    std::string name;
    bool recording;
};

TEST(RecordingFolderName, FollowsTheThreeRulesInUtf8Bytes) {
    const std::string cyrillic_two = "\xD0\xAF\xD0\xAF"; // two letters, four bytes
    // The shortest lengths follow from a nickname of at least one byte: rule A is 12 + 1 + 13 = 26
    // for "recording___" and "__.wotbreplay", rule B is 10 + 1 + 11 = 22 for "recording_" and
    // ".wotbreplay", and rule C is 10 + 1 + 9 = 20 with ".tbreplay". One byte less leaves an empty
    // nickname, and the name is refused.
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
    // The result is an index, not a time. The distances are 9000, 1000 and 2000, so index 1 wins;
    // times after now count by their distance too, without wrapping below zero.
    EXPECT_EQ(closest_to_now(std::vector<std::uint64_t>{1'000, 9'000, 12'000}, now), 1u);
    // Both are 500 away. "Earlier" means the position in the list: 10500 is the later time but
    // stands first.
    EXPECT_EQ(closest_to_now(std::vector<std::uint64_t>{10'500, 9'500}, now), 0u); // tie: the first
    // The distances are 10000, 600 and 500, and a time of 0 gets no special treatment.
    EXPECT_EQ(closest_to_now(std::vector<std::uint64_t>{0, 10'600, 9'500}, now), 2u);
    EXPECT_EQ(closest_to_now(std::vector<std::uint64_t>{7}, now), 0u);
}

// The first argument is the last stamp given out, the second the clock. The clock is used when it
// is ahead, otherwise the last stamp plus one, so stamps keep rising even while the clock stands
// still or runs backwards.
TEST(MillisecondStamp, NextStampNeverRepeatsOrGoesBack) {
    EXPECT_EQ(next_stamp(100, 250), 250u);
    EXPECT_EQ(next_stamp(250, 250), 251u); // same millisecond
    EXPECT_EQ(next_stamp(251, 200), 252u); // the clock went back
}

// A name falls into one kind at most. Temporary copies are known by their ending whatever comes
// before it, while players files and recording copies need both the prefix with its underscore and
// the ending. The part between may be empty, so "data_.wotreplay" (5 + 10 bytes) is a copy but
// "data.wotreplay" is not.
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
}

TEST(AuthorNick, ComesFromEveryFormOfRecordingFolderName) {
    struct Case {
        const char* folder;
        std::optional<std::string> nick;
    };
    // Cutting at the last "__.wotbreplay" keeps double underscores inside a nickname, as in
    // "a__b". A folder whose nickname would be empty gives nullopt rather than an empty string, so
    // callers have one case to handle.
    for (const Case& c : {
             Case{"recording___Some_Nick__.wotbreplay", "Some_Nick"},
             Case{"recording___a__b__.wotbreplay.part", "a__b"}, // the last "__.wotbreplay"
             Case{"recording_Player.wotbreplay", "Player"},
             Case{"recording_Player.tbreplay", "Player"},
             Case{"recording___.wotbreplay", "__"}, // long form empty: the short form's text
             Case{"recording_.wotbreplay", std::nullopt},
             Case{"recording_Player", std::nullopt},
             Case{"replays", std::nullopt},
         }) {
        EXPECT_EQ(nick_from_recording_folder(c.folder), c.nick) << c.folder;
    }
}

TEST(AuthorNick, KeyKeepsAsciiLettersAndDigitsLowered) {
    EXPECT_EQ(nick_key("Some_Nick"), "somenick");
    // Both sides go through the same reduction, so differences in case and punctuation vanish.
    EXPECT_EQ(nick_key("SOME-nick"), nick_key("Some_Nick"));
    EXPECT_EQ(nick_key("Tank_07!"), "tank07");
    // Different nicknames can share a key once their other letters are gone, which is why the key
    // is only the last resort when matching.
    EXPECT_EQ(nick_key("\xD0\xAF\xD0\xAFx"), "x"); // non-ASCII bytes are dropped
}

TEST(AuthorNick, MatchesExactlyThenCaseFoldedThenByAsciiKey) {
    struct Case {
        const char* what;
        std::string nick;
        // A record without a nickname stays in the list as nullopt and keeps its place, so the
        // index returned fits the list of records: "тЕСТЕР" is found at 2, behind such an entry.
        std::vector<std::optional<std::string_view>> nicknames;
        std::optional<std::size_t> author;
    };
    // "Враг" and "Тестер" have the empty ASCII key: before, the first of them matched any such nick
    for (const Case& c : {
             // The closer kind of match has to be tried on the whole list before the looser one.
             // For "Ёж_07" the key is "07", which "ёж07" at index 0 shares, yet the exact "Ёж_07"
             // at index 1 must win. An empty key is never compared, or "--" would match "__" and
             // "Враг" alike.
             Case{"cyrillic", "Тестер", {"Враг", "Тестер"}, 1},
             Case{"cyrillic, case-folded", "Тестер", {"Враг", std::nullopt, "тЕСТЕР"}, 2},
             Case{"cyrillic, no such player", "Тестер", {"Враг", "Друг"}, std::nullopt},
             Case{"mixed: exact beats an earlier key match", "Ёж_07", {"ёж07", "Ёж_07"}, 1},
             Case{"mixed: case-folded beats an earlier key match", "Ёж_07", {"ЖЖ07", "ёж_07"}, 1},
             Case{"mixed: the ASCII key last", "Ёж_07", {"Враг", "Ж-07"}, 1},
             Case{"ascii: exact first", "Some_Nick", {"SOME-nick", "Some_Nick"}, 1},
             Case{"ascii: the key", "Some_Nick", {"Other", "SOME-nick", "some.nick"}, 1},
             Case{"empty key matches nothing", "--", {"Враг", "__"}, std::nullopt},
             Case{"empty nicknames", "Тестер", {"", std::nullopt}, std::nullopt},
         }) {
        EXPECT_EQ(find_author_nickname(c.nicknames, c.nick), c.author) << c.what;
    }
}

} // namespace
} // namespace kestrova
