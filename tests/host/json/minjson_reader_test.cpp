/*
 * Pins down what the JSON reader accepts, including where it departs from standard JSON. A table
 * pairs input texts with the value expected or with failure, and further tests cover number
 * values, nesting depth and member lookup. The reader takes one value from the start of the text
 * and leaves the rest unread, so a successful parse does not mean that the whole text was valid.
 */
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "json/minjson.h"

namespace {

using minjson::Value;

// An empty expected means that the parse must fail. That differs from a Value holding null, which
// is a successful result.
struct ReadCase {
    const char* name;
    std::string text;
    std::optional<Value> expected;
};

Value array(Value::Array elements) {
    return Value(std::move(elements));
}
Value object(Value::Object members) {
    return Value(std::move(members));
}

// Where a value ends decides several cases. At top level 1.5e3 yields 1.5 and the rest is ignored;
// inside an array the leftover e is neither a comma nor a closing bracket, so the whole parse
// fails. Numbers too large or too small for a double fail as well, instead of becoming infinity or
// zero.
TEST(MinjsonReader, FollowsItsGrammar) {
    const std::string bom = "\xEF\xBB\xBF";
    const ReadCase cases[] = {
        {"empty text", "", std::nullopt},
        {"only whitespace", " \t\r\n ", std::nullopt},
        {"form feed is not whitespace", "\f1", std::nullopt},
        {"byte-order mark", bom + "{}", std::nullopt},
        {"array", "[1,2]", array({1, 2})},
        {"trailing comma in array", "[1,2,]", std::nullopt},
        {"leading comma in array", "[,1]", std::nullopt},
        {"missing comma", "[1 2]", std::nullopt},
        {"unclosed array", "[1", std::nullopt},
        {"empty containers", " [ [ ] , { } ] ", array({array({}), object({})})},
        {"repeated key keeps the first", R"({"a":1,"a":2})", object({{"a", 1}})},
        {"trailing comma in object", R"({"a":1,})", std::nullopt},
        {"key without quotes", "{a:1}", std::nullopt},
        {"number as key", "{1:2}", std::nullopt},
        {"missing colon", R"({"a" 1})", std::nullopt},
        {"nested with spaces", "{ \"k\" :\n[ null , true,false ] }",
         object({{"k", array({Value(), true, false})}})},
        {"exponent ends the number at top level", "1.5e3", 1.5},
        {"exponent inside an array", "[1.5e3]", std::nullopt},
        {"text after the value is ignored", "[1] garbage", array({1})},
        {"word runs into a letter", "truex", true},
        {"false", "false", false},
        {"short true", "tru", std::nullopt},
        {"short false", "fals", std::nullopt},
        {"f that is not false", "fx", std::nullopt},
        {"short null", "nul", std::nullopt},
        {"plus sign", "+5", 5},
        {"trailing point", "5.", 5},
        {"leading point", ".5", 0.5},
        {"minus and leading point", "-.5", -0.5},
        {"negative", "-12.25", -12.25},
        {"lone sign", "-", std::nullopt},
        {"lone point", ".", std::nullopt},
        {"sign and point", "+.", std::nullopt},
        {"double sign", "--1", std::nullopt},
        {"overflow", "1" + std::string(400, '0'), std::nullopt},
        {"underflow", "0." + std::string(400, '0') + "1", std::nullopt},
        {"escapes", R"("a\"b\/c\\d\b\f\n\r\t")", "a\"b/c\\d\b\f\n\r\t"},
        {"unknown escapes keep their byte", R"("\q\u0041")", "qu0041"},
        {"raw control bytes and UTF-8", "\"a\x01\nb\xD0\x96\"", "a\x01\nb\xD0\x96"},
        {"unclosed string", "\"abc", std::nullopt},
        {"backslash as last byte", "\"ab\\", std::nullopt},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(minjson::parse_json(c.text), c.expected) << c.name;
    }
}

TEST(MinjsonReader, NumbersKeepTheirTypeAndValue) {
    const std::optional<Value> parsed = minjson::parse_json("[0, -0.125, 123456789012]");
    // An ASSERT, because the lines below dereference the result and index its elements.
    ASSERT_TRUE(parsed && parsed->is_array());
    ASSERT_EQ(parsed->as_array().size(), 3u);
    for (const Value& v : parsed->as_array()) {
        EXPECT_TRUE(v.is_number());
    }
    // Exact comparison works here: -0.125 is a negative power of two, and 123456789012 is a whole
    // number well below 2^53, so a double holds both without rounding.
    EXPECT_EQ(parsed->as_array()[1].as_number(), -0.125);
    EXPECT_EQ(parsed->as_array()[2].as_number(), 123456789012.0);
}

// Wraps inner in depth layers: depth 2 with "[", "]" and "1" gives [[1]]. For objects the opening
// piece carries the key too, so each layer becomes the value of the one around it.
std::string nested(std::size_t depth, const char* open, const char* close, const char* inner) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// The limit counts containers and not the scalar inside them: exactly limit layers pass and one
// more fails, for arrays and objects alike.
TEST(MinjsonReader, BoundsNestingDepth) {
    const std::size_t limit = minjson::max_parse_depth;
    EXPECT_TRUE(minjson::parse_json(nested(limit, "[", "]", "1")));
    EXPECT_FALSE(minjson::parse_json(nested(limit + 1, "[", "]", "1")));
    EXPECT_TRUE(minjson::parse_json(nested(limit, "{\"k\":", "}", "null")));
    EXPECT_FALSE(minjson::parse_json(nested(limit + 1, "{\"k\":", "}", "null")));
    // far deeper than any stack could recurse: must fail, not crash
    EXPECT_FALSE(minjson::parse_json(std::string(1'000'000, '[')));
}

TEST(MinjsonValue, FindsMembersOfObjectsOnly) {
    const std::optional<Value> parsed = minjson::parse_json(R"({"lang":"uk","n":1})");
    ASSERT_TRUE(parsed);
    ASSERT_NE(parsed->find("lang"), nullptr);
    EXPECT_EQ(parsed->find("lang")->as_string(), "uk");
    EXPECT_EQ(parsed->find("missing"), nullptr);
    // A lookup on a number gives the same null pointer as a missing key, so the result alone does
    // not tell a caller which of the two happened.
    EXPECT_EQ(Value(1).find("lang"), nullptr);
}

} // namespace
