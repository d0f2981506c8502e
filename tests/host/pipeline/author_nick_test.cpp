// The author's nickname in a recording folder's name, and the key it is compared by.

#include <gtest/gtest.h>
#include <optional>
#include <string>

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

} // namespace
} // namespace kestrova
