/*
 * Feeds JSON text straight to the parsers for account statistics and tank garages and compares the
 * outcome with expected records, error texts and kinds of answer. Account statistics take two
 * steps: parse_statistics_body turns a body into a document for the ids asked about, and
 * apply_statistics_document writes that document into the player records by the rules of the
 * publisher's service. The helpers at the top build a record with known starting values and run
 * both steps on it, so a table row needs only the value of "data" and the expected result. The
 * verdict on an answer's status comes from document_error and has its own table. Garage answers go
 * through parse_garage_body, which looks up a single account.
 */
#include <gtest/gtest.h>

#include "stats/garage.h"
#include "stats/stats_response.h"

namespace kestrova::core {
namespace {

// A record with statistics already present, so that "unchanged" and "cleared" are told apart.
PlayerRecord seeded(std::optional<std::string> nickname = std::nullopt) {
    PlayerRecord record;
    // The JSON in the tables uses "7" as the account key, so this id and those texts must change
    // together.
    record.account_id = 7;
    record.nickname = std::move(nickname);
    record.battles = 99;
    record.win_rate = 1.0f;
    record.avg_damage = 2.0f;
    return record;
}

// Starts from seeded() and overwrites the three figures, so an empty argument means "cleared",
// while a plain seeded() in a table means "left at 99, 1.0 and 2.0".
PlayerRecord with_stats(std::optional<std::uint32_t> battles, std::optional<float> win_rate,
                        std::optional<float> avg_damage, std::optional<std::string> nickname = std::nullopt) {
    PlayerRecord record = seeded(std::move(nickname));
    record.battles = battles;
    record.win_rate = win_rate;
    record.avg_damage = avg_damage;
    return record;
}

// The text is spliced in unparsed, so repeated keys and spellings such as 12.0 reach the parser
// exactly as the row wrote them.
PlayerRecord apply(Publisher publisher, const std::string& data_json, PlayerRecord record) {
    std::vector<PlayerRecord> records{std::move(record)};
    const std::uint32_t id = records.front().account_id;
    const auto document = parse_statistics_body(R"({"status": "ok", "data": )" + data_json + "}", {&id, 1});
    EXPECT_TRUE(document) << data_json;
    // EXPECT_TRUE only records the failure, and an ASSERT cannot be used in a function that
    // returns a value. This check therefore keeps a failed parse from being dereferenced; the
    // caller then gets its record back without the figures applied.
    if (document) {
        apply_statistics_document(*document, records, statistics_service(publisher));
    }
    // the exact counts kept for the history are checked on their own below
    records.front().career.reset();
    return records.front();
}

// Callers pass the result directly to the parse call; the temporary vector lives until that full
// expression ends, so the ids stay valid while the body is parsed.
std::vector<std::uint32_t> ids_of(const std::vector<PlayerRecord>& records) {
    std::vector<std::uint32_t> ids;
    for (const auto& record : records) {
        ids.push_back(record.account_id);
    }
    return ids;
}

// The closing braces match the four opened here: all("\"wins\": 2") gives {"7": {"statistics":
// {"all": {"wins": 2}}}}.
std::string all(const std::string& members) {
    return R"({"7": {"statistics": {"all": {)" + members + "}}}}";
}

// Three outcomes are told apart. Once "all" is an object, battles is written, and a zero, missing
// or non-integer count gives 0 with no averages, which also avoids dividing by zero. A null
// account clears the three figures. Any other shape on the way to "all" leaves the record alone.
// In the wrapping row 4294967299 battles become 3 and 4294967297 wins become 1, hence 1/3*100 =
// 33.33, while the damage of 1099511627776 is divided by 3 without being cut.
TEST(StatsResponse, AccountValuesFollowTheIntegerRules) {
    const struct {
        std::string data;
        PlayerRecord expected;
    } cases[] = {
        {all(R"("battles": 4, "wins": 2, "damage_dealt": 700)"), with_stats(4, 50.0f, 175.0f)},
        {all(R"("battles": 0, "wins": 2, "damage_dealt": 700)"), with_stats(0, {}, {})},
        {all(R"("battles": 12.0, "wins": 2, "damage_dealt": 700)"), with_stats(0, {}, {})},
        {all(R"("battles": -4, "wins": 2, "damage_dealt": 700)"), with_stats(0, {}, {})},
        {all(R"("battles": "4", "wins": 2, "damage_dealt": 700)"), with_stats(0, {}, {})},
        {all(R"("wins": 2)"), with_stats(0, {}, {})},
        // wins and damage that are not integers count as 0, battles still counts
        {all(R"("battles": 4, "wins": 2.0, "damage_dealt": "700")"), with_stats(4, 0.0f, 0.0f)},
        {all(R"("battles": 4, "wins": -2, "damage_dealt": -700)"), with_stats(4, 0.0f, 0.0f)},
        // battles and wins wrap modulo 2^32; damage is converted from all 64 bits
        {all(R"("battles": 4294967299, "wins": 4294967297, "damage_dealt": 1099511627776)"),
         with_stats(3, 33.3333359f, 366503875925.333f)},
        {all(R"("battles": 18446744073709551615, "wins": 0, "damage_dealt": 0)"),
         with_stats(4294967295u, 0.0f, 0.0f)},
        // divide first, then multiply: 2/7*100 and 2*100/7 differ in the last float digit
        {all(R"("battles": 7, "wins": 2, "damage_dealt": 1)"), with_stats(7, 28.5714302f, 1.0f / 7.0f)},
        {R"({"7": null})", with_stats({}, {}, {})},
        {R"({"8": null})", seeded()},
        {R"({"7": "x"})", seeded()},
        {R"({"7": [1, 2]})", seeded()},
        {R"({"7": 5})", seeded()},
        {R"({"7": {}})", seeded()},
        {R"({"7": {"statistics": null}})", seeded()},
        {R"({"7": {"statistics": {"rating": {}}}})", seeded()},
        {R"({"7": {"statistics": {"all": [4, 2, 700]}}})", seeded()},
        {R"({"7": {"nickname": "Wg", "statistics": {}}})",
         seeded()}, // the Wargaming client ignores nicknames
    };
    for (const auto& c : cases) {
        const PlayerRecord got = apply(Publisher::Wargaming, c.data, seeded());
        EXPECT_EQ(got.battles, c.expected.battles) << c.data;
        // EXPECT_EQ compares floats exactly, with no tolerance, so swapping the division and the
        // multiplication in the win rate fails the row with 7 battles.
        EXPECT_EQ(got.win_rate, c.expected.win_rate) << c.data;
        EXPECT_EQ(got.avg_damage, c.expected.avg_damage) << c.data;
        EXPECT_EQ(got.nickname, c.expected.nickname) << c.data;
    }
}

// A nickname is only filled in where the record has none: from the account's own "nickname" if
// that is a string, or with the placeholder if the account is null. The name is taken even when
// the account has no "statistics". A nickname of another type, an account that is not an object
// and an account that is missing from the answer add nothing.
TEST(StatsResponse, LestaFillsMissingNicknames) {
    const struct {
        std::string data;
        std::optional<std::string> before;
        std::optional<std::string> after;
    } cases[] = {
        {R"({"7": null})", std::nullopt, "Press Acc/Error"},
        {R"({"7": null})", "Known", "Known"},
        {R"({"7": null})", "", ""},
        {R"({"7": {"nickname": "Боб"}})", std::nullopt, "Боб"},
        {R"({"7": {"nickname": "Other"}})", "Known", "Known"},
        {R"({"7": {"nickname": 5}})", std::nullopt, std::nullopt},
        {R"({"7": "Press"})", std::nullopt, std::nullopt},
        {R"({"8": null})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(apply(Publisher::Lesta, c.data, seeded(c.before)).nickname, c.after) << c.data;
    }
    // The placeholder belongs to Lesta: the same null account under Wargaming leaves the nickname
    // empty.
    EXPECT_EQ(apply(Publisher::Wargaming, R"({"7": null})", seeded()).nickname, std::nullopt);
    // The loop looks at nicknames only, so this checks that a null account also removes the seeded
    // 99 battles and 2.0 average damage.
    const PlayerRecord cleared = apply(Publisher::Lesta, R"({"7": null})", seeded());
    EXPECT_EQ(cleared.battles, std::nullopt);
    EXPECT_EQ(cleared.avg_damage, std::nullopt);
}

// Accounts are matched by id and not by position: the answer lists the third record before the
// first and omits the second. The id 4000000000 is above 2147483647, so it would not survive being
// read as a signed 32-bit number.
TEST(StatsResponse, EveryRecordOfTheExportIsLookedUp) {
    std::vector<PlayerRecord> records(3);
    records[0].account_id = 1;
    records[1].account_id = 2;
    records[2].account_id = 4000000000u;
    const auto document =
        parse_statistics_body(R"({"data": {"4000000000": {"statistics": {"all": {"battles": 2, "wins": 1}}},
                                            "1": {"statistics": {"all": {"battles": 1}}}}})",
                              ids_of(records));
    ASSERT_TRUE(document);
    apply_statistics_document(*document, records, statistics_service(Publisher::Wargaming));
    EXPECT_EQ(records[0].battles, 1u);
    EXPECT_EQ(records[1].battles, std::nullopt);
    EXPECT_EQ(records[2].win_rate, 50.0f);

    // These bodies are valid JSON without a usable "data" object, so parsing succeeds and applying
    // changes nothing. Lesta is used because treating a missing "data" as a null account would
    // show up as a placeholder nickname as well as cleared figures.
    for (const char* no_data : {R"({"status": "ok"})", R"({"data": null})", R"({"data": [1]})", "[]", "3"}) {
        std::vector<PlayerRecord> untouched{seeded()};
        apply_statistics_document(*parse_statistics_body(no_data, ids_of(untouched)), untouched,
                                  statistics_service(Publisher::Lesta));
        EXPECT_EQ(untouched.front(), seeded()) << no_data;
    }
}

// The helper apply() cannot be used here because it resets career. The counts exceed 32 bits, so a
// career filled from the wrapped figures would hold 705032705 battles instead of 5000000001.
TEST(StatsResponse, KeepsTheExactCountsForTheHistoryAndDropsThemForANullAccount) {
    std::vector<PlayerRecord> records{seeded()};
    const std::uint32_t id = records.front().account_id;
    const auto counts = parse_statistics_body(
        R"({"status": "ok", "data": {"7": {"statistics": {"all": {"battles": 5000000001, "wins": 2600000000,
           "losses": 2300000000, "damage_dealt": 9000000000000}}}}})",
        {&id, 1});
    ASSERT_TRUE(counts);
    apply_statistics_document(*counts, records, statistics_service(Publisher::Wargaming));
    EXPECT_EQ(records.front().career,
              (PlayerRecord::CareerCounts{5000000001u, 2600000000u, 2300000000u, 9000000000000u}));
    // Applied to the same records as the first answer, so there is a career to drop; on a fresh
    // record the last check would pass without proving anything.
    const auto hidden = parse_statistics_body(R"({"status": "ok", "data": {"7": null}})", {&id, 1});
    apply_statistics_document(*hidden, records, statistics_service(Publisher::Wargaming));
    EXPECT_EQ(records.front().career, std::nullopt);
}

// The later value replaces the earlier one whole, at the level of the account, "statistics", "all"
// or a single count; the two are never merged. This holds even when the later value is unusable:
// "wins": 2 followed by "wins": 1.0 counts as 0 wins, and "statistics": [] after a good object
// leaves the record as seeded.
TEST(StatsResponse, ALaterKeyReplacesAnEarlierOne) {
    const PlayerRecord fifty = with_stats(4, 50.0f, 25.0f);
    const struct {
        const char* data;
        PlayerRecord expected;
    } cases[] = {
        {R"({"7": {"statistics": {"all": {"battles": 1}}}, "7": null})",
         with_stats(std::nullopt, std::nullopt, std::nullopt)},
        {R"({"7": null, "7": {"statistics": {"all": {"battles": 4, "wins": 2, "damage_dealt": 100}}}})",
         fifty},
        {R"({"7": {"statistics": {"all": {"battles": 4, "wins": 2, "damage_dealt": 100}}, "statistics": []}})",
         seeded()},
        {R"({"7": {"statistics": {"all": {"battles": 9}, "all": {"battles": 4, "wins": 2, "damage_dealt": 100}}}})",
         fifty},
        {R"({"7": {"statistics": {"all": {"battles": 1, "battles": 4, "wins": 2, "damage_dealt": 100}}}})",
         fifty},
        {R"({"7": {"statistics": {"all": {"battles": 4, "wins": 2, "damage_dealt": 100, "wins": 1.0}}}})",
         with_stats(4, 0.0f, 25.0f)},
    };
    for (const auto& c : cases) {
        // Whole records are compared, which works because apply() has already emptied career.
        EXPECT_EQ(apply(Publisher::Wargaming, c.data, seeded()), c.expected) << c.data;
    }
    // a second "data" replaces the first; a second "status" or "error" likewise
    std::vector<PlayerRecord> records{seeded()};
    const std::uint32_t id = 7;
    const auto answer = parse_statistics_body(
        R"({"status": "ok", "data": {"7": null}, "data": {}, "status": "error", "error": {"code": "A"}, "error": {"message": "m"}})",
        {&id, 1});
    ASSERT_TRUE(answer);
    apply_statistics_document(*answer, records, statistics_service(Publisher::Wargaming));
    // The empty second "data" wins, so the null account of the first must not have cleared
    // anything.
    EXPECT_EQ(records.front(), seeded());
    // The second "error" has no code, so "?" appears; an "A" here would mean that the two objects
    // had been merged.
    EXPECT_EQ(statistics_service(Publisher::Wargaming).document_error(*answer), "wg api error: ? - m");
    // accounts nobody asked about are not kept
    EXPECT_TRUE(
        parse_statistics_body(R"({"data": {"8": null, "07": null, "7": null}})", {&id, 1})->accounts.size() ==
        1);
}

// The publishers treat a doubtful status in opposite ways. Wargaming reports an error only when
// status is a string other than exactly "ok", so a missing or numeric status passes and "OK" does
// not. Lesta accepts nothing but the string "ok". In the Wargaming text a code that is not a
// string, such as 407, becomes "?", and a message that is not a string becomes empty.
TEST(StatsResponse, DocumentVerdicts) {
    const struct {
        Publisher publisher;
        const char* body;
        std::optional<std::string> error;
    } cases[] = {
        {Publisher::Wargaming, R"({"status": "ok", "data": {}})", std::nullopt},
        {Publisher::Wargaming, R"({"data": {}})", std::nullopt},
        {Publisher::Wargaming, R"({"status": 1})", std::nullopt},
        {Publisher::Wargaming, R"([1, 2])", std::nullopt},
        {Publisher::Wargaming,
         R"({"status": "error", "error": {"code": "INVALID_APPLICATION_ID", "message": "bad"}})",
         "wg api error: INVALID_APPLICATION_ID - bad"},
        {Publisher::Wargaming,
         R"({"status": "error", "error": {"code": 407, "message": "REQUEST_LIMIT_EXCEEDED"}})",
         "wg api error: ? - REQUEST_LIMIT_EXCEEDED"},
        {Publisher::Wargaming, R"({"status": "error", "error": {"code": "X", "message": null}})",
         "wg api error: X - "},
        {Publisher::Wargaming, R"({"status": "error", "error": "flat"})", "wg api error: ? - "},
        {Publisher::Wargaming, R"({"status": "OK"})", "wg api error: ? - "},
        {Publisher::Lesta, R"({"status": "ok"})", std::nullopt},
        {Publisher::Lesta, R"({"status": "error", "error": {"code": "X"}})", "lesta api status not ok"},
        {Publisher::Lesta, R"({"data": {}})", "lesta api status not ok"},
        {Publisher::Lesta, R"({"status": true})", "lesta api status not ok"},
        {Publisher::Lesta, R"(["ok"])", "lesta api status not ok"},
    };
    for (const auto& c : cases) {
        // No ids are passed: the verdict depends on status and error, not on which accounts were
        // asked about.
        const auto document = parse_statistics_body(c.body, {});
        ASSERT_TRUE(document) << c.body;
        EXPECT_EQ(statistics_service(c.publisher).document_error(*document), c.error) << c.body;
    }
}

TEST(StatsResponse, BodiesThatAreNotDocuments) {
    // Gives balanced brackets, for example "[[]]" for a depth of 2, so the depth is the only thing
    // that can make such a body fail.
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '[') + std::string(depth, ']');
    };
    // The body with \xff is written without a raw string so that the escape becomes a real byte,
    // one that cannot occur in UTF-8.
    for (const std::string& body :
         {std::string(), std::string("{"), std::string(R"({"a": 1} x)"), std::string("{\"a\": \"\xff\"}"),
          std::string("<html>busy</html>"), nested(max_statistics_nesting + 1)}) {
        // The cut keeps a failure of the deeply nested body from flooding the output.
        EXPECT_FALSE(parse_statistics_body(body, {})) << body.substr(0, 40);
    }
    // The limit is inclusive: exactly max_statistics_nesting levels parse, one more does not.
    EXPECT_TRUE(parse_statistics_body(nested(max_statistics_nesting), {}));
    // brackets inside strings are text, not nesting
    EXPECT_TRUE(parse_statistics_body("[\"" + std::string(1000, '[') + "\\\"\"]", {}));
}

} // namespace
} // namespace kestrova::core

namespace kestrova::core {
namespace {

// Only a tank whose six counts are whole numbers within 32 bits, with no more wins than battles, is
// one the expected values and the ratings can use; the tank figures keep their own, older rule.
TEST(GarageAnswer, OnlyCountsThatMakeSenseAreKept) {
    // The first row is good and each later one spoils a single count. More wins than battles loses
    // both results. A bad or missing frags, spotted or dropped_capture_points loses only the
    // totals, and so does a damage of 4294967296, one past the largest 32-bit value.
    const struct {
        const char* all;
        bool totals;
        // Depends on battles, wins and damage only, which is why it can be present when totals is
        // not.
        bool shown;
    } cases[] = {
        {R"({"battles": 30, "wins": 15, "damage_dealt": 60000, "frags": 27, "spotted": 36, "dropped_capture_points": 18})",
         true, true},
        {R"({"battles": 30, "wins": 31, "damage_dealt": 60000, "frags": 27, "spotted": 36, "dropped_capture_points": 18})",
         false, false},
        {R"({"battles": 30, "wins": 15, "damage_dealt": 60000, "frags": -1, "spotted": 36, "dropped_capture_points": 18})",
         false, true},
        {R"({"battles": 30, "wins": 15, "damage_dealt": 60000, "frags": 27, "spotted": 4294967296, "dropped_capture_points": 18})",
         false, true},
        {R"({"battles": 30, "wins": 15, "damage_dealt": 60000, "frags": 27, "spotted": 36})", false, true},
        {R"({"battles": 30, "wins": 15, "damage_dealt": 60000, "frags": 27.5, "spotted": 36, "dropped_capture_points": 18})",
         false, true},
        {R"({"battles": 30, "wins": 15, "damage_dealt": 4294967296, "frags": 27, "spotted": 36, "dropped_capture_points": 18})",
         false, true},
    };
    for (const auto& c : cases) {
        // Four entries go in: the tank under test, a tank without "all", an object without
        // "tank_id" and a bare number. Only the first two come out, in that order.
        const std::string body = std::string(R"({"status": "ok", "data": {"9": [{"tank_id": 1, "all": )") +
                                 c.all + R"(}, {"tank_id": 2}, {"all": {}}, 7]}})";
        const auto answer = parse_garage_body(body, 9);
        ASSERT_TRUE(answer) << c.all;
        EXPECT_EQ(answer->kind, GarageAnswer::Kind::list);
        // This must stop the test on failure, since the checks below index both tanks.
        ASSERT_EQ(answer->tanks.size(), 2u) << "entries without a tank id are left out";
        EXPECT_EQ(answer->tanks[0].totals.has_value(), c.totals) << c.all;
        EXPECT_EQ(answer->tanks[0].shown.has_value(), c.shown) << c.all;
        // has_all separates a tank that came without "all" from one whose counts were there but
        // could not be used.
        EXPECT_FALSE(answer->tanks[1].has_all);
    }
    // From here on the value under the account's key decides the kind: null, something other than
    // a list, or no such key. A list that belongs to account 8 counts as absent for account 9.
    EXPECT_EQ(parse_garage_body(R"({"status": "ok", "data": {"9": null}})", 9)->kind,
              GarageAnswer::Kind::null_value);
    EXPECT_EQ(parse_garage_body(R"({"status": "ok", "data": {"9": {}}})", 9)->kind,
              GarageAnswer::Kind::other);
    EXPECT_EQ(parse_garage_body(R"({"status": "ok", "data": {"8": []}})", 9)->kind,
              GarageAnswer::Kind::absent);
    // A body cut off in the middle gives no answer at all, which callers must tell apart from an
    // answer of kind absent.
    EXPECT_FALSE(parse_garage_body(R"({"status": "ok", "data": {"9": [)", 9));
}

} // namespace
} // namespace kestrova::core
