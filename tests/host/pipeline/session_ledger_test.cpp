#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "pipeline/session_ledger.h"

namespace kestrova {
namespace {

using pipeline::CareerCounts;
using pipeline::SessionLedger;

// Runs the events as the tracker feeds them, e.g. "c1@100 c2 f2 s101": c<id>@<battles> a captured
// battle with its start counts (whose counts are seen too), c<id> one without, f<id> a later capture
// took its place, s<battles> an answer of the service. Gives what was settled, oldest first: the
// battles and the counts between which their outcome lies ("1,2:100-102"; "?" when nothing tells).
std::string settled_by(const std::string& events) {
    SessionLedger ledger;
    std::string told;
    auto tell = [&](const std::vector<pipeline::SettledBattles>& settled) {
        for (const auto& span : settled) {
            std::string ids;
            for (const auto id : span.battle_ids) {
                ids += (ids.empty() ? "" : ",") + std::to_string(id);
            }
            told += (told.empty() ? "" : " ") + ids + ":" +
                    (span.before ? std::to_string(span.before->battles) : std::string("?")) + "-" +
                    std::to_string(span.after.battles);
        }
    };
    std::istringstream words(events);
    for (std::string word; words >> word;) {
        const auto at = word.find('@');
        const std::int64_t id = std::stoll(word.substr(1, at));
        if (word[0] == 'c' && at != std::string::npos) {
            const CareerCounts start{std::stoull(word.substr(at + 1)), 0, 0, 0};
            ledger.add(id, start);
            tell(ledger.observe(start));
        } else if (word[0] == 'c') {
            ledger.add(id, std::nullopt);
        } else if (word[0] == 'f') {
            ledger.forget(id);
        } else {
            tell(ledger.observe({static_cast<std::uint64_t>(id), 0, 0, 0}));
        }
    }
    return told;
}

TEST(SessionLedger, SettlesABattleOnlyWhereTheCountsTellItApart) {
    const struct {
        const char* events;
        const char* settled;
    } cases[] = {
        {"c1@100 s100 s101 c2@101 s101 s102", "1:100-101 2:101-102"},
        {"c1@100 c2@101", "1:100-101"}, // the next battle's start shows the one before counted
        // the next battle began before the service counted the one before: a pair, told together
        {"c1@100 c2@100 s101", ""},
        {"c1@100 c2@100 s101 s102", "1,2:100-102"},
        {"c1@100 c2@100 s103", "1,2:?-103"}, // a battle not captured came between
        {"c1@100 s102", "1:?-102"},
        // a battle that began with one of a pair counted is counted after the pair, not at its start + 1
        {"c1@100 c2@100 c3@101 s102 s103", "1,2:100-102 3:102-103"},
        {"c1@100 c2@100 c3@101 c4@101 s102 s103 s104", "1,2:100-102 3,4:102-104"},
        {"c1@100 c2@100 c3@101 s103", "1,2,3:100-103"},
        {"c1@100 c2 s101 s102", "1:100-101 2:101-102"}, // no counts at its start: placed after the last
        {"c1 s101 c2@101 s102", "2:101-102"},           // nor before the first
        {"c1@100 s101 c2 s102", "1:100-101 2:101-102"}, // but after the last one settled
        {"c1@100 c2@100 f2 c3@100 s101", ""},           // a later capture of the same battle takes its place
        {"c1@100 c2@100 f2 s101", "1:100-101"},
        {"c1@100 s101 c2@100 s102", "1:100-101 2:101-102"}, // a late export's stale start
        {"c1@100 c1@101 s101", "1:100-101"},                // the battle captured again keeps its place
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settled_by(c.events), c.settled) << c.events;
    }
}

// A battle counted before the one it began with: nothing is left to ask for it until that one ends.
TEST(SessionLedger, KnowsABattleCountedThoughNotToldApart) {
    SessionLedger ledger;
    ledger.add(1, CareerCounts{100, 50, 45, 0});
    ledger.add(2, CareerCounts{100, 50, 45, 0});
    EXPECT_TRUE(ledger.observe({100, 50, 45, 0}).empty());
    EXPECT_FALSE(ledger.counted(1));
    EXPECT_TRUE(ledger.observe({101, 51, 45, 0}).empty());
    EXPECT_TRUE(ledger.counted(1));
    EXPECT_FALSE(ledger.counted(2));
    EXPECT_FALSE(ledger.counted(3));
}

} // namespace
} // namespace kestrova
