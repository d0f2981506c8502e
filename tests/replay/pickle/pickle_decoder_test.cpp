/*
 * Runs decode_pickle over fixture files and hand-written byte arrays and compares either the
 * decoded values or the error text. The arrays are spelled out opcode by opcode, so the offset a
 * message must name can be counted by hand. A decoded document is read from root() downwards:
 * items() yields handles, and kind(), integer() or bytes() reads the value behind a handle. The
 * refusal tests go through pickle_error, where an empty string stands for success.
 */
#include <gtest/gtest.h>
#include <string>

#include "pickle/decoder.h"
#include "replay_test_support.h"

namespace kestrova::replay::pickle {
namespace {

using test::Bytes;
using test::read_fixture;

// The pickle error text, or "" when the pickle decoded.
std::string pickle_error(const Bytes& bytes, Limits limits = {}) {
    auto doc = decode_pickle(bytes, limits);
    if (doc) {
        return "";
    }
    // The error is a variant. Any alternative other than PickleError comes back with a prefix, so
    // a comparison with a pickle message fails and shows what arrived instead.
    const auto* error = std::get_if<PickleError>(&doc.error().value);
    return error ? error->message : "not a pickle error: " + doc.error().message();
}

// An integer as sign and magnitude, so one unsigned field covers both ends of the table: -2^63 is
// {true, false, 0x8000'0000'0000'0000} and 2^64 - 1 is {false, false, UINT64_MAX}. Where huge is
// set, the magnitude of 0 is a filler that is not compared.
struct Expected {
    bool negative;
    bool huge;
    std::uint64_t magnitude;
};

// Mirrors the list in make_fixtures.py, pickled there by Python 3 and by Python 2's encoder.
const std::vector<Expected> kIntegers = {
    {false, false, 0},
    {false, false, 1},
    {false, false, 255},
    {false, false, 256},
    {false, false, 65535},
    {false, false, 65536},
    {true, false, 1},
    {true, false, 256},
    {false, false, 0x7FFF'FFFF},
    {true, false, 0x8000'0000},
    {false, false, 0x8000'0000},
    {true, false, 0x8000'0001},
    {false, false, 0x1'0000'0000},
    {false, false, 0x7FFF'FFFF'FFFF'FFFF},
    {true, false, 0x8000'0000'0000'0000},
    {false, false, 0x8000'0000'0000'0000},
    {false, false, UINT64_MAX},
    {false, true, 0},
    {true, true, 0},
    {true, true, 0},
    {false, true, 0},
};

// All six files must yield the same list, whatever the protocol and encoder, which is why one
// table serves them all, matched by position.
TEST(PickleDecoder, ReadsIntegersOfEveryEncoding) {
    for (const char* name : {"pickle/integers_p0.pkl", "pickle/integers_p1.pkl", "pickle/integers_p2.pkl",
                             "pickle/integers_p0_python2.pkl", "pickle/integers_p1_python2.pkl",
                             "pickle/integers_p2_python2.pkl"}) {
        SCOPED_TRACE(name);
        auto doc = decode_pickle(read_fixture(name));
        ASSERT_TRUE(doc) << doc.error().message();
        ASSERT_EQ(doc->kind(doc->root()), Kind::list);
        auto items = doc->items(doc->root());
        ASSERT_EQ(items.size(), kIntegers.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(doc->kind(items[i]), Kind::integer);
            const Integer value = doc->integer(items[i]);
            EXPECT_EQ(value.negative, kIntegers[i].negative);
            EXPECT_EQ(value.huge, kIntegers[i].huge);
            if (!kIntegers[i].huge) {
                EXPECT_EQ(value.magnitude, kIntegers[i].magnitude);
            }
        }
    }
}

TEST(PickleDecoder, ReadsByteStringsAndTextsWithTheirEscapes) {
    // The third string needs its explicit length of 4: it starts with a zero byte, at which
    // construction from a bare literal would stop. Texts are written here as UTF-8, and bytes()
    // must return them in that form, just as it returns byte strings.
    const std::vector<std::pair<Kind, std::string>> expected = {
        {Kind::bytes, "it's"},
        {Kind::bytes, "say \"hi\""},
        {Kind::bytes, std::string("\x00\n\\\xff", 4)},
        {Kind::text, "\xc3\x9cn\xc3\xaf \\ \n code"},
        {Kind::text, "\xf0\x9f\x98\x80 ok"},
    };
    for (const char* name : {"pickle/strings_p0_python2.pkl", "pickle/strings_p2_python2.pkl"}) {
        SCOPED_TRACE(name);
        auto doc = decode_pickle(read_fixture(name));
        ASSERT_TRUE(doc) << doc.error().message();
        auto items = doc->items(doc->root());
        ASSERT_EQ(items.size(), expected.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(doc->kind(items[i]), expected[i].first) << i;
            EXPECT_EQ(doc->bytes(items[i]), expected[i].second) << i;
        }
    }
}

TEST(PickleDecoder, RefusesEveryOpcodeThatImportsOrCalls) {
    for (const char* name : {"pickle/rejected_global_reduce.pkl", "pickle/rejected_stack_global.pkl",
                             "pickle/rejected_next_buffer.pkl"}) {
        // Only the phrase is looked for here; the loop below also pins the offset.
        EXPECT_NE(pickle_error(read_fixture(name)).find("unsupported opcode"), std::string::npos) << name;
    }
    // single opcodes after PROTO 2: GLOBAL, REDUCE, BUILD, INST, OBJ, NEWOBJ, NEWOBJ_EX, EXT1, EXT2,
    // EXT4, PERSID, BINPERSID
    for (int code : std::initializer_list<int>{'c', 'R', 'b', 'i', 'o', 0x81, 0x92, 0x82, 0x83, 0x84, 'P',
                                               'Q', 0x97, 0x98}) {
        // PROTO takes bytes 0 and 1 and None takes byte 2, so the tested opcode sits at offset 3.
        // The loop also covers 0x97 and 0x98, the buffer opcodes of protocol 5.
        const std::string message = pickle_error({0x80, 2, 'N', static_cast<std::uint8_t>(code), '.'});
        EXPECT_EQ(message.rfind("unsupported opcode", 0), 0u) << int(code) << ": " << message;
        EXPECT_TRUE(message.ends_with("at offset 3")) << message;
    }
}

TEST(PickleDecoder, RejectsMalformedPicklesWithoutOverreaching) {
    using B = Bytes;
    // A message names the offset of the opcode being run, not of its argument: in {'}', '(', 'N',
    // 'u', '.'} that is 'u' at 3. When STOP is absent it is the input's length. The LONG4 length
    // is signed, so FF FF FF FF reads as -1, while 0x7FFFFFFF after 'X' is merely too long. C3 28
    // is not UTF-8 because 28 is no continuation byte, and the escape for D800 is a lone
    // surrogate.
    const std::vector<std::pair<B, std::string>> cases = {
        {{0x80, 2, 'N'}, "pickle ends without STOP at offset 3"},
        {{'N', '.', 'N'}, "1 bytes after STOP at offset 1"},
        {{'.'}, "stack underflow at offset 0"},
        {{0x80, 6, 'N', '.'}, "unsupported protocol 6 at offset 0"},
        // lengths far beyond the data allocate nothing
        {{'X', 0xFF, 0xFF, 0xFF, 0x7F, 'a', '.'}, "string longer than the pickle at offset 0"},
        {{0x8d, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, '.'},
         "string longer than the pickle at offset 0"},
        {{0x8b, 0xFF, 0xFF, 0xFF, 0xFF, '.'}, "negative LONG4 length at offset 0"},
        {{0x95, 0x40, 0, 0, 0, 0, 0, 0, 0, 'N', '.'}, "frame longer than the pickle at offset 0"},
        {{'X', 2, 0, 0, 0, 0xC3, 0x28, '.'}, "text that is not UTF-8 at offset 0"},
        {{'V', '\\', 'u', 'd', '8', '0', '0', '\n', '.'}, "invalid UNICODE argument at offset 0"},
        {{'I', '1', 'x', '\n', '.'}, "invalid INT argument at offset 0"},
        {{'I', '1', '2', '.'}, "argument line without newline at offset 0"},
        {{'S', 'a', 'b', '\n', '.'}, "invalid STRING argument at offset 0"},
        {{'h', 3, '.'}, "memo entry 3 missing at offset 0"},
        {{'p', '0', '\n', '.'}, "PUT on an empty stack at offset 0"},
        {{'}', 'N', 'a', '.'}, "items added to a value of the wrong kind at offset 2"},
        {{'}', '(', 'N', 'u', '.'}, "odd number of dict items at offset 3"},
        {{'(', 'N', 'd', '.'}, "odd number of dict items at offset 2"},
        {{'(', 'N', 'e', '.'}, "no container below the MARK at offset 2"},
        {{'0', '.'}, "POP on an empty stack at offset 0"},
        {{'t', '.'}, "no MARK on the stack at offset 0"},
        {{'N', 0x86, '.'}, "stack underflow at offset 1"},
        {{'G', 0, 0, '.'}, "truncated BINFLOAT at offset 0"},
        {{'J', 1, 2}, "truncated argument at offset 0"},
    };
    for (const auto& [bytes, message] : cases) {
        EXPECT_EQ(pickle_error(bytes), message);
    }
}

TEST(PickleDecoder, SharesMemoizedObjectsAndKeepsStackOperationsApart) {
    // ]q\0 (empty list, memo 0), N a (append None), h\0 (the same list again), K\1 a (append 1),
    // then TUPLE2 of the list with itself: both slots see both appends
    const Bytes bytes = {0x80, 2, ']', 'q', 0, 'N', 'a', 'h', 0, 'K', 1, 'a', 'h', 0, 0x86, '.'};
    // With L for the list, the stack is [L], then [L, L] after the first h and [L, L, L] after the
    // second. TUPLE2 replaces the top two, and STOP takes that tuple as the root although one L
    // still lies below it.
    auto doc = decode_pickle(bytes);
    ASSERT_TRUE(doc) << doc.error().message();
    auto pair = doc->items(doc->root());
    ASSERT_EQ(pair.size(), 2u);
    // Handles are compared, not contents, so two separate lists that merely look alike would fail
    // here.
    EXPECT_EQ(pair[0], pair[1]);
    EXPECT_EQ(doc->items(pair[0]).size(), 2u);

    // MARK, two values, POP_MARK, DUP, POP: one None is left
    const Bytes stack_ops = {'N', '(', 'K', 1, 'K', 2, '1', '2', '0', '.'};
    // POP_MARK drops 2, 1 and the MARK, leaving [None]; DUP makes it [None, None] and POP restores
    // [None].
    auto left = decode_pickle(stack_ops);
    ASSERT_TRUE(left) << left.error().message();
    EXPECT_EQ(left->kind(left->root()), Kind::none);
}

TEST(PickleDecoder, StopsAtTheValueLimit) {
    // An empty list, a MARK and 20 Nones, which APPENDS then adds to the list: 21 values against a
    // limit of 10. Decoding the same bytes again with the default limits shows that the limit
    // alone causes the refusal.
    Bytes bytes = {0x80, 2, ']', '('};
    for (int i = 0; i < 20; ++i) {
        bytes.push_back('N');
    }
    bytes.insert(bytes.end(), {'e', '.'});
    EXPECT_EQ(pickle_error(bytes, {.max_values = 10}).rfind("too many values", 0), 0u);
    EXPECT_EQ(pickle_error(bytes), "");
}

} // namespace
} // namespace kestrova::replay::pickle
