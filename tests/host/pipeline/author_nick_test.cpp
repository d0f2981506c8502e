// The author's nickname in a recording folder's name, and the key it is compared by.

#include <cstddef>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/author_nick.h"

namespace kestrova {
namespace {

TEST(AuthorNick, ComesFromEveryFormOfRecordingFolderName) {
    struct Case {
        const char* folder;
        std::optional<std::string> nick;
    };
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
    EXPECT_EQ(nick_key("SOME-nick"), nick_key("Some_Nick"));
    EXPECT_EQ(nick_key("Tank_07!"), "tank07");
    EXPECT_EQ(nick_key("\xD0\xAF\xD0\xAFx"), "x"); // non-ASCII bytes are dropped
}

TEST(AuthorNick, MatchesExactlyThenCaseFoldedThenByAsciiKey) {
    struct Case {
        const char* what;
        std::string nick;
        std::vector<std::optional<std::string_view>> nicknames;
        std::optional<std::size_t> author;
    };
    // "Враг" and "Тестер" have the empty ASCII key: before, the first of them matched any such nick
    for (const Case& c : {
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
