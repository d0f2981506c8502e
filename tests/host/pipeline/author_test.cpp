/*
 * Checks how the author of a recording gets marked in a players document. mark_author_record takes
 * the nickname from the recording folder's name, finds the matching record in a JSON array, sets
 * is_author on it and returns whether it did so. mark_author does the same for a file on disk and
 * writes it back only after a change. The first three tests work on parsed values, while the last
 * uses a real file and checks its bytes, write time and log line.
 */
#include <gtest/gtest.h>

#include "../capture/capture_test_support.h"
#include "capture/recording_folder.h"
#include "json/minjson.h"
#include "pipeline/mark_author.h"
#include "settings/settings.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// The existing mark sits on "Other", who is not the player named by the folder in the tests, so a
// call that ignored it and marked again would be noticed.
minjson::Value players(bool with_author) {
    // parsed rather than built, as the core's players file would be
    const char* text = with_author ? R"([{"nickname":"Other","battles":10,"is_author":true},
                                         {"nickname":"SOME-nick","battles":20},{"nickname":"some.nick","battles":30}])"
                                   : R"([{"nickname":"Other","battles":10},
                                         {"nickname":"SOME-nick","battles":20},{"nickname":"some.nick","battles":30}])";
    return *minjson::parse_json(text);
}

// "SOME-nick" and "some.nick" both reduce to the key "somenick", the same as the folder's
// Some_Nick, and neither matches more closely; the position in the array decides.
TEST(MarkAuthor, MarksTheFirstMatchingRecordOnly) {
    minjson::Value document = players(false);
    ASSERT_TRUE(mark_author_record(document, "recording___Some_Nick__.wotbreplay"));
    const auto& records = document.as_array();
    EXPECT_EQ(records[0].find("is_author"), nullptr);
    // Has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(records[1].find("is_author"), nullptr);
    EXPECT_TRUE(records[1].find("is_author")->as_bool());
    EXPECT_EQ(records[2].find("is_author"), nullptr);
}

// Both nicknames have an empty ASCII key, so a comparison by key alone could not tell them apart;
// the exact match has to find the second record.
TEST(MarkAuthor, MarksAnAllCyrillicAuthorAndNotTheFirstCyrillicRecord) {
    minjson::Value document = *minjson::parse_json(R"([{"nickname":"Враг"},{"nickname":"Тестер"}])");
    ASSERT_TRUE(mark_author_record(document, "recording_Тестер.wotbreplay"));
    EXPECT_EQ(document.as_array()[0].find("is_author"), nullptr);
    ASSERT_NE(document.as_array()[1].find("is_author"), nullptr);
}

TEST(MarkAuthor, LeavesTheDocumentAloneWhenItCannotOrNeedNot) {
    minjson::Value marked = players(true);
    EXPECT_FALSE(mark_author_record(marked, "recording___Some_Nick__.wotbreplay"));
    minjson::Value unmarked = players(false);
    EXPECT_FALSE(mark_author_record(unmarked, "my replays"));                // not a recording folder
    EXPECT_FALSE(mark_author_record(unmarked, "recording_Nobody.tbreplay")); // no such player
    // Comparing with a freshly parsed document shows that the refused calls left no partial edit
    // behind.
    EXPECT_EQ(unmarked, players(false));
    // The nickname does match the folder here, so the refusal comes from the document being an
    // object and not an array.
    minjson::Value not_array = *minjson::parse_json(R"({"nickname":"Other"})");
    EXPECT_FALSE(mark_author_record(not_array, "recording_Other.tbreplay"));
}

TEST(MarkAuthor, RewritesAPlayersFileOnlyWhenItMarksSomeone) {
    // The log line checked below is English text, so the English table has to be built first.
    build_text_table(Language::english);
    test::TempFolder work{"capture"};
    const std::wstring file = (work.path() / L"players_1.json").wstring();
    const std::string original = minjson::format_json_tidy(players(true));
    test::write_bytes(file, original);
    // A fixed time in the past reveals a rewrite even if it produced the same bytes.
    ASSERT_TRUE(test::set_write_time_ms(file, 1'600'000'000'000ull));

    mark_author(file, work.path() / L"recording___Some_Nick__.wotbreplay", true);
    EXPECT_EQ(test::read_bytes(file), original); // the core's mark stands
    EXPECT_EQ(last_write_time_ms(file), 1'600'000'000'000ull);

    test::write_bytes(file, minjson::format_json_tidy(players(false)));
    // Taken before the call, so that only lines logged from here on can satisfy the check.
    const std::size_t log_start = test::log_lines().size();
    mark_author(file, work.path() / L"recording___Some_Nick__.wotbreplay", true);
    const auto reread = minjson::parse_json(*read_whole_file(file));
    ASSERT_TRUE(reread && reread->is_array());
    EXPECT_NE(reread->as_array()[1].find("is_author"), nullptr);
    EXPECT_TRUE(test::contains(test::log_lines_since(log_start), "Annotated author in " + to_utf8(file)));

    // A file that does not parse must keep its content instead of being replaced.
    test::write_bytes(file, "not json");
    mark_author(file, work.path() / L"recording___Some_Nick__.wotbreplay", true);
    EXPECT_EQ(test::read_bytes(file), "not json");
}

} // namespace
} // namespace kestrova
