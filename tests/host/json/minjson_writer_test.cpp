/*
 * Checks the two text forms that minjson gives the same value: format_json, with six decimals and
 * arrays on one line, and format_json_tidy, with shortened numbers and one array element per line.
 * A table pins the exact bytes of both forms. A two-member object is accepted in either order, and
 * a nested tree goes through parse_json to show that both forms read back as an equal value.
 */
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "json/minjson.h"

namespace {

using minjson::Value;

// One value with the exact text expected from format_json (settings) and from format_json_tidy
// (tidy); name only labels a failure.
struct WriteCase {
    const char* name;
    Value value;
    std::string settings;
    std::string tidy;
};

TEST(MinjsonWriter, WritesBothStyles) {
    const WriteCase cases[] = {
        {"null", Value(), "null", "null"},
        {"booleans", Value(Value::Array{true, false}), "[true,false]", "[\n  true,\n  false\n]"},
        {"whole number", 1, "1.000000", "1"},
        {"near-whole number", 2.00000003, "2.000000", "2"},
        {"negative whole number", -3.0, "-3.000000", "-3"},
        {"half", 0.5, "0.500000", "0.5"},
        {"many decimals", 52.123456789, "52.123457", "52.123457"},
        {"tiny negative", -0.00000004, "-0.000000", "0"},
        {"large", 1e20, "100000000000000000000.000000", "100000000000000000000"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "null", "null"},
        {"escaped string", "q\"b\\\b\f\n\r\t\x01\xD0\x96", "\"q\\\"b\\\\\\b\\f\\n\\r\\t\x01\xD0\x96\"",
         "\"q\\\"b\\\\\\b\\f\\n\\r\\t\x01\xD0\x96\""},
        {"one member", Value(Value::Object{{"lang", "ru"}}), "{\n  \"lang\": \"ru\"\n}",
         "{\n  \"lang\": \"ru\"\n}"},
        {"empty object", Value(Value::Object{}), "{\n\n}", "{\n}"},
        {"empty array", Value(Value::Array{}), "[]", "[\n]"},
        {"nesting indents by level",
         Value(Value::Object{{"o", Value(Value::Object{{"a", Value(Value::Array{1, "x"})}})}}),
         "{\n  \"o\": {\n    \"a\": [1.000000,\"x\"]\n  }\n}",
         "{\n  \"o\": {\n    \"a\": [\n      1,\n      \"x\"\n    ]\n  }\n}"},
        {"escaped key", Value(Value::Object{{"a\"b", Value()}}), "{\n  \"a\\\"b\": null\n}",
         "{\n  \"a\\\"b\": null\n}"},
    };
    // Rounding to six decimals turns 2.00000003 into 2.000000, which the tidy form shortens to 2.
    // A negative number that rounds to nothing keeps its sign as -0.000000 in the first form but
    // is a plain 0 in the tidy one.
    for (const WriteCase& c : cases) {
        EXPECT_EQ(minjson::format_json(c.value), c.settings) << c.name;
        EXPECT_EQ(minjson::format_json_tidy(c.value), c.tidy) << c.name;
    }
}

TEST(MinjsonWriter, SeparatesMembersOfLargerObjects) {
    // Both orders pass because the test relies on no member order; what it fixes is the comma and
    // line break between members and none after the last.
    const Value value(Value::Object{{"a", 1}, {"b", 2}});
    const std::string settings = minjson::format_json(value);
    const std::string tidy = minjson::format_json_tidy(value);
    EXPECT_TRUE(settings == "{\n  \"a\": 1.000000,\n  \"b\": 2.000000\n}" ||
                settings == "{\n  \"b\": 2.000000,\n  \"a\": 1.000000\n}")
        << settings;
    EXPECT_TRUE(tidy == "{\n  \"a\": 1,\n  \"b\": 2\n}" || tidy == "{\n  \"b\": 2,\n  \"a\": 1\n}") << tidy;
}

TEST(MinjsonWriter, WritesWhatTheReaderReadsBack) {
    // The numbers all fit in six decimals, so neither form loses anything: 1e-6 is written as
    // 0.000001. A value such as 52.123456789 would come back as 52.123457 and compare unequal.
    const Value tree(Value::Object{
        {"text", "quote \" backslash \\ slash / tab \t newline \n bell \x07 \xE2\x9D\x8C"},
        {"numbers", Value(Value::Array{0, -1.5, 0.25, 1234567.125, 1e-6})},
        {"flags", Value(Value::Array{true, false, Value()})},
        {"nested", Value(Value::Object{{"empty", Value(Value::Object{})},
                                       {"list", Value(Value::Array{Value(Value::Array{})})},
                                       {"", "empty key"}})},
    });
    EXPECT_EQ(minjson::parse_json(minjson::format_json(tree)), tree);
    EXPECT_EQ(minjson::parse_json(minjson::format_json_tidy(tree)), tree);
}

} // namespace
