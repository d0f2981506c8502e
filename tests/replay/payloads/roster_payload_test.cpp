/*
 * Builds packet payloads byte by byte and checks what the decoders make of them. Small writers
 * make protobuf fields, which are nested into a player inside an UpdateArena; that goes to the
 * arena decoder directly or, behind a method header, to parse_payload. Create payloads are built
 * the same way around a pickled record. The expected errors name byte offsets, so they depend on
 * the exact number of bytes these writers put out.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <kestrova/replay/reader.h>

#include "payloads/update_arena.h"
#include "replay_test_support.h"

namespace kestrova::replay {
namespace {

using test::Bytes;

// Small wire-format writers for inputs that no encoder would produce.
Bytes varint(std::uint64_t v) {
    Bytes out;
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
    // 0x02. The test stands at the end of the loop so that 0 still writes one byte.
    do {
        out.push_back(static_cast<std::uint8_t>((v & 0x7F) | (v > 0x7F ? 0x80 : 0)));
        v >>= 7;
    } while (v != 0);
    return out;
}
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}
// Field 1 with wire type 2 is the single byte 0x0A. From field 16 on the key needs two bytes,
// which shifts the offsets expected below.
Bytes key(std::uint32_t field, std::uint8_t wire) {
    return varint(std::uint64_t{field} << 3 | wire);
}
// Wire type 2 carries a length and then the body; it serves for texts and for nested messages
// alike.
Bytes field_bytes(std::uint32_t field, const Bytes& body) {
    return cat({key(field, 2), varint(body.size()), body});
}
Bytes field_varint(std::uint32_t field, std::uint64_t v) {
    return cat({key(field, 0), varint(v)});
}
// UpdateArena{players: Players{players: [player]}}
Bytes arena_of(const Bytes& player) {
    // Each of the two layers adds a key and a length. For a player below 126 bytes that is 2 + 2,
    // so the player's own bytes start at offset 4.
    return field_bytes(1, field_bytes(1, player));
}

// An empty result means the arena was decoded. An error of another type gets a prefix, so it
// cannot match an expected protobuf message by chance.
std::string arena_error(const Bytes& arena) {
    auto decoded = decode_update_arena(arena);
    if (decoded) {
        return "";
    }
    const auto* e = std::get_if<ProtobufError>(&decoded.error().value);
    return e ? e->message : "not a protobuf error: " + decoded.error().message();
}

TEST(UpdateArena, AppliesTheWireFormatRulesForRepeatedAndUnknownFields) {
    // Wire type 3 opens a group and 4 closes it. Group 30 holds a number and a whole group 31, so
    // skipping it has to follow the nesting and not stop at the first end.
    const Bytes group = cat({key(30, 3), field_varint(1, 5), key(31, 3), key(31, 4), key(30, 4)});
    const Bytes player = cat({
        field_bytes(3, test::bytes_of("first")),
        field_bytes(3, test::bytes_of("second")),                   // replaced
        field_varint(7, 0x1'0000'0005ull),                          // low 32 bits kept
        field_bytes(25, field_varint(1, 0xFFFF'FFFF'FFFF'FFFDull)), // int32 -3 as ten bytes
        field_bytes(25, Bytes{}),                                   // merges: type stays
        field_bytes(19, test::bytes_of("a")),
        field_bytes(19, test::bytes_of("b")),
        field_varint(99, 1),
        cat({key(98, 1), Bytes(8, 0)}),
        cat({key(97, 5), Bytes(4, 0)}),
        field_bytes(96, Bytes{1, 2, 3}),
        group, // unknown fields of every wire type
        field_varint(10, 0),
        field_varint(11, 4),
    });
    // two Players messages in one UpdateArena merge into one list
    const Bytes arena = cat({arena_of(player), arena_of(field_bytes(3, test::bytes_of("other")))});
    auto decoded = decode_update_arena(arena);
    ASSERT_TRUE(decoded) << decoded.error().message();
    ASSERT_TRUE(decoded->players);
    ASSERT_EQ(decoded->players->players.size(), 2u);
    const Player& p = decoded->players->players[0];
    EXPECT_EQ(p.nickname, "second");
    EXPECT_EQ(p.account_id, 5u);
    ASSERT_TRUE(p.gun_marks);
    // The wire value is -3 extended to 64 bits; its low 32 bits are -3 again.
    EXPECT_EQ(p.gun_marks->type, -3);
    EXPECT_EQ(p.boosters, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p.prebattle_id, 0u);
    EXPECT_EQ(p.platoon_number, 4u);
    // Optional fields that were not sent stay empty.
    EXPECT_FALSE(p.clan_tag);
    EXPECT_FALSE(p.serialized_veh_data);
    const Player& q = decoded->players->players[1];
    EXPECT_EQ(q.nickname, "other");
    // Number fields that were not sent read as 0, the value prebattle_id has above after an
    // explicit 0.
    EXPECT_EQ(q.account_id, 0u);
    EXPECT_EQ(q.team_number, 0u);
    EXPECT_FALSE(q.gun_marks);
}

TEST(UpdateArena, RejectsMalformedMessages) {
    // a Player is the third message down, so 97 groups inside it make 100 levels
    auto groups = [](int n) {
        Bytes out;
        // All the starts come first and all the ends after them, so the groups lie inside one
        // another and not side by side.
        for (int i = 0; i < n; ++i) {
            out = cat({out, key(40, 3)});
        }
        for (int i = 0; i < n; ++i) {
            out = cat({out, key(40, 4)});
        }
        return out;
    };
    EXPECT_EQ(arena_error(arena_of(groups(97))), "");
    // One level too many. Both lengths around this player need two bytes, so it starts at offset
    // 6; 98 start keys of two bytes each take 196 more, which gives the 202 expected below.
    const Bytes deep = groups(98);
    // Eleven bytes, while a varint may have ten at most. In the case with nine 0xFF bytes, those
    // carry 63 bits, so the tenth byte may add a single bit and 0x02 is too large.
    Bytes overlong(10, 0x80);
    overlong.push_back(0);
    // Faults of the key or its wire type, and texts that are not UTF-8, are reported at the key,
    // here offset 4. Faults in a value or a group are reported just after the key: 5 for a key of
    // one byte, 6 for the two bytes of field 50. Of the bad texts, 0xC3 0x28 lacks a continuation
    // byte and 0xED 0xA0 0x80 encodes a surrogate.
    const std::pair<Bytes, std::string> cases[] = {
        {arena_of(cat({key(0, 0), varint(1)})), "invalid field number 0 at offset 4"},
        {arena_of(cat({key(5, 6)})), "invalid wire type 6 at offset 4"},
        {arena_of(cat({key(5, 7)})), "invalid wire type 7 at offset 4"},
        {arena_of(field_varint(3, 1)), "wrong wire type for field 3 at offset 4"},
        {arena_of(field_bytes(7, Bytes{1})), "wrong wire type for field 7 at offset 4"},
        {arena_of(field_bytes(3, Bytes{0xC3, 0x28})), "invalid UTF-8 in field 3 at offset 4"},
        {arena_of(field_bytes(8, Bytes{0xED, 0xA0, 0x80})), "invalid UTF-8 in field 8 at offset 4"},
        {arena_of(field_bytes(19, Bytes{0xFF})), "invalid UTF-8 in field 19 at offset 4"},
        {arena_of(cat({key(7, 0), overlong})), "invalid varint at offset 5"},
        {arena_of(cat({key(7, 0), Bytes(9, 0xFF), Bytes{0x02}})), "invalid varint at offset 5"},
        {arena_of(cat({key(7, 0), Bytes{0x80}})), "invalid varint at offset 5"},
        {arena_of(cat({key(3, 2), varint(5), Bytes{'a'}})), "length beyond the message at offset 5"},
        {arena_of(cat({key(50, 1), Bytes(3, 0)})), "field runs past the end of the message at offset 6"},
        {arena_of(cat({key(50, 4)})), "unexpected end of group at offset 6"},
        {arena_of(cat({key(50, 3), key(51, 4)})), "end of group does not match its start at offset 6"},
        {arena_of(cat({key(50, 3)})), "group without its end at offset 6"},
        {arena_of(deep), "nesting deeper than 100 at offset 202"},
        {field_bytes(1, Bytes{0x0A, 0x05}), "length beyond the message at offset 3"},
    };
    for (const auto& [arena, message] : cases) {
        // A malformed arena that was accepted would give an empty text here and fail the
        // comparison.
        EXPECT_EQ(arena_error(arena), message);
    }
}

// Type-8 payload: 4 bytes, method id, 4 bytes, varint update kind, packed length, UpdateArena.
Bytes method_bytes(std::uint32_t method, const Bytes& tail = {}) {
    Bytes out(12 + tail.size(), 0);
    for (int i = 0; i < 4; ++i) {
        // The method id goes to bytes 4 to 7, low byte first: 49 is written as 49, 0, 0, 0. The
        // other eight header bytes stay zero.
        out[4 + i] = static_cast<std::uint8_t>(method >> (8 * i));
    }
    std::ranges::copy(tail, out.begin() + 12);
    return out;
}

// Points into the parsed result, which has to outlive it. It is null on success, so it may be
// followed only in the message of a failed assertion, which is not evaluated otherwise.
const ReplayError* error_of(const std::expected<Payload, ReplayError>& parsed) {
    return parsed ? nullptr : &parsed.error();
}

TEST(MethodPayload, DecodesOnlyTheRosterMethodsAndReadsTheirLengths) {
    const Bytes arena16 = arena_of(field_bytes(3, test::bytes_of("ten_chars_")));
    // Ten letters and three layers of key and length: 10 + 3 * 2 = 16. The lengths written by hand
    // below rely on it.
    ASSERT_EQ(arena16.size(), 16u);

    // Eight bytes end right after the method id. That is enough for method 49, since nothing
    // behind the id is read for it.
    auto m49 = parse_payload(8, Bytes{0, 0, 0, 0, 49, 0, 0, 0});
    ASSERT_TRUE(m49);
    EXPECT_EQ(std::get<MethodPayload>(*m49).method_id, 49u);
    EXPECT_FALSE(std::get<MethodPayload>(*m49).arena_update);

    // After the update kind 7 comes a length in its long form: 0xFF, then two bytes with the low
    // one first, then a zero. 0x10, 0x00 gives 16, the size of the arena.
    auto long_form = parse_payload(8, method_bytes(48, cat({Bytes{0x07, 0xFF, 0x10, 0x00, 0x00}, arena16})));
    ASSERT_TRUE(long_form) << error_of(long_form)->message();
    const auto& m = std::get<MethodPayload>(*long_form);
    EXPECT_EQ(m.update_kind, 7u);
    ASSERT_TRUE(m.arena_update && m.arena_update->players);
    EXPECT_EQ(m.arena_update->players->players.at(0).nickname, "ten_chars_");

    // a roster longer than the packet: the method id alone
    auto cut = parse_payload(8, method_bytes(50, cat({Bytes{0x01, 17}, arena16})));
    ASSERT_TRUE(cut);
    EXPECT_EQ(std::get<MethodPayload>(*cut).method_id, 50u);
    EXPECT_FALSE(std::get<MethodPayload>(*cut).arena_update);

    // an UpdateArena without field 1 has no players
    auto empty = parse_payload(8, method_bytes(47, Bytes{0x01, 0x00}));
    ASSERT_TRUE(empty);
    ASSERT_TRUE(std::get<MethodPayload>(*empty).arena_update);
    EXPECT_FALSE(std::get<MethodPayload>(*empty).arena_update->players);

    // another packet type is never decoded, whatever it holds
    auto other = parse_payload(7, method_bytes(48, cat({Bytes{0x01, 16}, arena16})));
    ASSERT_TRUE(other);
    EXPECT_EQ(std::get<UnknownPayload>(*other).packet_type, 7u);
}

TEST(MethodPayload, ReportsShortAndMalformedPayloads) {
    // Checks the error type as well as the text, so that another kind of error with a similar
    // message does not count.
    auto io = [](const std::expected<Payload, ReplayError>& r) {
        return !r && std::holds_alternative<IoError>(r.error().value) &&
               r.error().message() == kShortReadMessage;
    };
    EXPECT_TRUE(io(parse_payload(8, Bytes(7, 0))));
    // Method 48 needs the four bytes after its id, and here one of them is missing.
    EXPECT_TRUE(io(parse_payload(8, Bytes{0, 0, 0, 0, 48, 0, 0, 0, 0, 0, 0})));
    EXPECT_TRUE(io(parse_payload(8, method_bytes(48, Bytes{0x01})))); // no packed length after the varint
    // 0xFF announces three more bytes of length, but one follows.
    EXPECT_TRUE(io(parse_payload(8, method_bytes(48, Bytes{0x01, 0xFF, 0x10}))));

    // The header is complete and the update kind is missing. That is reported as a bad varint and
    // not as a short read, with the offset counted from the start of the payload.
    auto twelve = parse_payload(8, method_bytes(48));
    ASSERT_FALSE(twelve);
    EXPECT_EQ(twelve.error().message(), "protobuf: invalid varint at offset 12");

    // The last byte of a long length must be zero; here it is 1.
    auto nonzero =
        parse_payload(8, method_bytes(48, cat({Bytes{0x01, 0xFF, 0x10, 0x00, 0x01}, Bytes(16, 0)})));
    ASSERT_FALSE(nonzero);
    const auto* unexpected = std::get_if<UnexpectedValueError>(&nonzero.error().value);
    ASSERT_TRUE(unexpected);
    EXPECT_EQ(unexpected->expected, 0u);
    EXPECT_EQ(unexpected->actual, 1u);

    // The length fits, but 0x08 0x01 is field 1 as a number where a nested message belongs.
    auto bad_arena = parse_payload(8, method_bytes(48, Bytes{0x01, 0x02, 0x08, 0x01}));
    ASSERT_FALSE(bad_arena);
    EXPECT_TRUE(std::holds_alternative<ProtobufError>(bad_arena.error().value));
}

// Type-0 payload: 10 bytes, nickname, 8 + 4 bytes, packed length, pickle.
Bytes create_bytes(Bytes nickname, Bytes tail) {
    // The nickname's length is written as a single byte, so names here must stay short. The 12
    // zeros after the name are the fixed bytes before the packed length.
    Bytes out(10, 0);
    out.push_back(static_cast<std::uint8_t>(nickname.size()));
    out.insert(out.end(), nickname.begin(), nickname.end());
    out.insert(out.end(), 12, 0);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

TEST(CreatePayload, ReportsEachFaultOfItsLayout) {
    const Bytes record = test::read_fixture("pickle/record_p2_text.pkl");
    // Uses the long form for every n, small ones too. Two bytes hold the number, so n may be 65535
    // at most.
    auto packed = [](std::size_t n) {
        return Bytes{0xFF, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0x00};
    };
    // The two extra bytes lie behind the packed length and are accepted, unlike an extra byte
    // inside it, which the cases below refuse.
    auto good = parse_payload(
        0, cat({create_bytes(test::bytes_of("Player"), cat({packed(record.size()), record})), Bytes{9, 9}}));
    ASSERT_TRUE(good) << error_of(good)->message();
    EXPECT_EQ(std::get<CreatePayload>(*good).nickname, "Player");
    EXPECT_EQ(std::get<CreatePayload>(*good).base_player_create->battle_level, 8);

    // The cases follow the layout from front to back: no nickname length, a name of 5 with two
    // letters left, bad UTF-8, no packed length, a long length cut short, its last byte 2 instead
    // of 0, and a record one byte too short. Offsets in the pickle errors count from the start of
    // the pickle: in the last case STOP is at offset 1 and one byte remains.
    const std::pair<Bytes, std::string> cases[] = {
        {Bytes(10, 0), kShortReadMessage},
        {cat({Bytes(10, 0), Bytes{5, 'a', 'b'}}), kShortReadMessage},
        {cat({Bytes(10, 0), Bytes{2, 0xC3, 0x28}, Bytes(13, 0)}), "invalid UTF-8 text of 2 bytes"},
        {cat({Bytes(10, 0), Bytes{1, 'a'}, Bytes(12, 0)}), kShortReadMessage},
        {create_bytes({}, Bytes{0xFF, 1, 0}), kShortReadMessage},
        {create_bytes({}, Bytes{0xFF, 1, 0, 2, 'N'}), "unexpected value 0x2, expected 0x0"},
        {create_bytes({}, cat({packed(record.size() + 1), record})), kShortReadMessage},
        // one byte more inside the packed length than the pickle holds
        {create_bytes({}, cat({packed(record.size() + 1), record, Bytes{0}})),
         "pickle: 1 bytes after STOP at offset " + std::to_string(record.size() - 1)},
        {create_bytes({}, cat({Bytes{3}, Bytes{'N', '.', 'N'}})), "pickle: 1 bytes after STOP at offset 1"},
    };
    for (const auto& [payload, message] : cases) {
        auto parsed = parse_payload(0, payload);
        ASSERT_FALSE(parsed) << message;
        EXPECT_EQ(parsed.error().message(), message);
    }
}

TEST(VehicleId, IsTheFirstTwoBytesLittleEndian) {
    Player p;
    EXPECT_FALSE(vehicle_id(p));
    // One byte is not enough for an id, so the result is empty, just as when the field is not set.
    p.serialized_veh_data = Bytes{0x01};
    EXPECT_FALSE(vehicle_id(p));
    p.serialized_veh_data = Bytes{0x01, 0x02};
    // 0x01 + 0x02 * 256 = 513.
    EXPECT_EQ(vehicle_id(p), 513);
    // The third byte is ignored, and 65535 shows that the id is unsigned.
    p.serialized_veh_data = Bytes{0xFF, 0xFF, 0x07};
    EXPECT_EQ(vehicle_id(p), 65535);
}

} // namespace
} // namespace kestrova::replay
