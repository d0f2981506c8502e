/*
 * Turns pickled records into BasePlayerCreate values and checks the fields or the exact error
 * text. Bytes go through two steps: the pickle decoder builds a document, then the conversion
 * looks up the fields and checks their types and ranges. Valid records come from fixture files,
 * while most of the spoilt ones are written here opcode by opcode. A test of the second step first
 * asserts that the first one succeeded, so that a broken pickle cannot pass for a refused record.
 */
#include <gtest/gtest.h>

#include "payloads/base_player_create.h"
#include "pickle/decoder.h"
#include "replay_test_support.h"

namespace kestrova::replay {
namespace {

using test::read_fixture;

// Both steps report the same error type, so a decoder error is passed on as it is and callers tell
// the two apart by the error's content.
std::expected<BasePlayerCreate, ReplayError> decode_record(std::string_view fixture) {
    auto doc = pickle::decode_pickle(read_fixture(fixture));
    if (!doc) {
        return std::unexpected(doc.error());
    }
    return to_base_player_create(*doc);
}

// battle_record() of make_fixtures.py, however it was pickled
void expect_battle_record(const BasePlayerCreate& r) {
    using Categories = std::vector<std::pair<std::uint64_t, BattleCategory>>;
    // A failed ASSERT leaves this function but not the test that called it; here it keeps the
    // optional from being read while empty.
    ASSERT_TRUE(r.players_battle_categories_ids);
    Categories expected = {{1001, {0, 7}}, {1002, {0, 7}}, {1003, {0, 7}}, {1004, {0, 7}},
                           {2001, {1, 3}}, {2002, {1, 3}}, {2004, {1, 3}}, {2005, {5, 0}}};
    // The sizes must agree before the loop indexes both lists with the same i.
    ASSERT_EQ(r.players_battle_categories_ids->size(), expected.size());
    // Compared position by position, so the order of the entries counts as well as their values.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ((*r.players_battle_categories_ids)[i].first, expected[i].first);
        EXPECT_EQ((*r.players_battle_categories_ids)[i].second.category, expected[i].second.category);
        EXPECT_EQ((*r.players_battle_categories_ids)[i].second.value, expected[i].second.value);
    }
    EXPECT_EQ(r.battle_level, 8);
    EXPECT_EQ(r.battle_category_id, 2);
    EXPECT_TRUE(r.mouse_enabled);
    EXPECT_EQ(r.mm_type, 1);
    EXPECT_EQ(r.camouflage_slot, 0);
    EXPECT_EQ(r.avg_mmr_length, 2u);
    ASSERT_TRUE(r.player_wait_times);
    EXPECT_EQ(*r.player_wait_times,
              (std::vector<std::pair<std::uint64_t, double>>{{1001, 12.5}, {2001, 30.0}}));
    // The last id is 2 to the power of 32; kept in 32 bits it would become 0.
    EXPECT_EQ(r.account_database_ids,
              (std::vector<std::uint64_t>{1001, 1002, 1003, 1004, 2001, 2002, 2004, 4294967296ull}));
    ASSERT_TRUE(r.turbo_battles_stats);
    const auto& t = *r.turbo_battles_stats;
    // The fractions in this record, such as 0.25, 0.125 and 12.5, are exact in binary, so plain
    // equality is enough.
    EXPECT_EQ(t.turbo_battle_chance, 0.25);
    EXPECT_EQ(t.turbo_leave_chance, 0.5);
    EXPECT_EQ(t.possible_turbo_battles_not_for_skip, 3u);
    EXPECT_EQ(t.possible_turbo_battles_for_skip, 4u);
    EXPECT_EQ(t.turbo_battles_for_skip, 1u);
    EXPECT_EQ(t.turbo_battles_not_for_skip, 2u);
    EXPECT_EQ(t.ab_skip, -1);
    EXPECT_EQ(t.beta, 1.5);
    EXPECT_EQ(t.premium_veh_diff, -2);
    EXPECT_EQ(t.ht_diff, 7);
    EXPECT_EQ(t.alpha, 0.125);
}

TEST(BasePlayerCreate, DecodesTheSameRecordFromEveryEncoding) {
    for (const char* name :
         {"pickle/record_p0_text.pkl", "pickle/record_p1_text.pkl", "pickle/record_p2_text.pkl",
          "pickle/record_p3_text.pkl", "pickle/record_p4_text.pkl", "pickle/record_p5_text.pkl",
          "pickle/record_p0_bytes_keys.pkl", "pickle/record_p1_bytes_keys.pkl",
          "pickle/record_p2_bytes_keys.pkl", "pickle/record_p3_bytes_keys.pkl",
          "pickle/record_p4_bytes_keys.pkl", "pickle/record_p2_sequence.pkl"}) {
        // Adds the file name to failures reported inside expect_battle_record, which would
        // otherwise look alike for all twelve files.
        SCOPED_TRACE(name);
        auto record = decode_record(name);
        ASSERT_TRUE(record) << record.error().message();
        expect_battle_record(*record);
    }
}

TEST(BasePlayerCreate, OptionalFieldsMayBeMissingOrNone) {
    auto record = decode_record("pickle/record_without_accounts.pkl");
    ASSERT_TRUE(record) << record.error().message();
    // This field is missing altogether, while the next one is there with None. Both read as an
    // empty optional, and the remaining record is still decoded.
    EXPECT_FALSE(record->account_database_ids);
    EXPECT_FALSE(record->players_battle_categories_ids); // present, but None
    EXPECT_TRUE(record->turbo_battles_stats);
}

TEST(BasePlayerCreate, RejectsMissingRequiredFieldsAndKeysGivenTwice) {
    const std::pair<const char*, const char*> cases[] = {
        {"pickle/record_without_battle_level.pkl", "pickle: battleLevel: missing"},
        {"pickle/record_key_twice.pkl", "pickle: battleLevel: key given twice"},
    };
    for (const auto& [name, message] : cases) {
        auto record = decode_record(name);
        ASSERT_FALSE(record) << name;
        // A fault in the record has the same error type as a fault in the pickle bytes, and its
        // message starts with the same "pickle: ".
        ASSERT_TRUE(std::holds_alternative<PickleError>(record.error().value));
        EXPECT_EQ(record.error().message(), message);
    }
}

// In pickle opcodes N is None, K an integer of one byte, X a text after a four-byte length with
// the low byte first, and the dot is STOP.
TEST(BasePlayerCreate, RejectsARecordThatIsNoContainer) {
    // None, an integer and a text at the root: none of them has items to look into
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{'N', '.'}, std::vector<std::uint8_t>{'K', 7, '.'},
          std::vector<std::uint8_t>{'X', 1, 0, 0, 0, 'a', '.'}}) {
        auto doc = pickle::decode_pickle(bytes);
        // The bytes are valid pickles, so the refusal has to come from the conversion.
        ASSERT_TRUE(doc) << doc.error().message();
        auto record = to_base_player_create(*doc);
        ASSERT_FALSE(record);
        EXPECT_EQ(record.error().message(), "pickle: BasePlayerCreate: neither a dictionary nor a sequence");
    }
}

TEST(BasePlayerCreate, RejectsValuesOfTheWrongTypeOrRange) {
    // protocol 2 dicts of the five required fields, one of them spoilt
    auto record_with = [](std::string_view key, std::vector<std::uint8_t> value) {
        // Protocol 2, an empty dictionary, then a mark; the closing 'u' puts all keys and values
        // after the mark into the dictionary.
        std::vector<std::uint8_t> bytes = {0x80, 2, '}', '('};
        for (std::string_view k :
             {"battleLevel", "battleCategoryId", "mouseEnabled", "mmType", "camouflageSlot"}) {
            // 'U' is a string with a length of one byte: battleLevel is written as 'U', 11 and its
            // 11 letters.
            bytes.push_back('U');
            bytes.push_back(static_cast<std::uint8_t>(k.size()));
            bytes.insert(bytes.end(), k.begin(), k.end());
            // The chosen key gets the caller's opcodes in place of a valid value. The others get
            // False (0x89) for mouseEnabled and the integer 1 for the rest, so a single field can
            // be at fault.
            if (k == key) {
                bytes.insert(bytes.end(), value.begin(), value.end());
            } else if (k == "mouseEnabled") {
                bytes.push_back(0x89);
            } else {
                bytes.insert(bytes.end(), {'K', 1});
            }
        }
        bytes.insert(bytes.end(), {'u', '.'});
        return bytes;
    };
    // 'M', 0, 1 is 256 with the low byte first, one above what battleLevel takes, and 'J' with
    // four 0xFF bytes is -1. The 'G' value is 1.0: a float is refused even when it is whole. The
    // integer 1 does not count as a boolean, and None in a required field is reported as a wrong
    // type, not as missing.
    const std::tuple<std::string_view, std::vector<std::uint8_t>, std::string> cases[] = {
        {"battleLevel", {'M', 0, 1}, "battleLevel: integer out of range"},
        {"battleLevel", {'J', 0xFF, 0xFF, 0xFF, 0xFF}, "battleLevel: integer out of range"},
        {"mmType", {'G', 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, "mmType: not an integer"},
        {"mouseEnabled", {'K', 1}, "mouseEnabled: not a boolean"},
        {"camouflageSlot", {'N'}, "camouflageSlot: not an integer"},
    };
    for (const auto& [key, value, message] : cases) {
        auto doc = pickle::decode_pickle(record_with(key, value));
        ASSERT_TRUE(doc) << doc.error().message();
        auto record = to_base_player_create(*doc);
        ASSERT_FALSE(record) << message;
        EXPECT_EQ(record.error().message(), "pickle: " + message);
    }
    // The largest value that fits, the neighbour of the refused 256.
    auto good = pickle::decode_pickle(record_with("battleLevel", {'K', 255}));
    ASSERT_TRUE(good);
    auto record = to_base_player_create(*good);
    ASSERT_TRUE(record) << record.error().message();
    EXPECT_EQ(record->battle_level, 255);
}

} // namespace
} // namespace kestrova::replay
