#include <fstream>
#include <gtest/gtest.h>

#include <kestrova/replay/reader.h>

#include "io/byte_sources.h"
#include "replay_test_support.h"
#include "stream/packet_walk.h"

namespace kestrova::replay {
namespace {

using test::Bytes;
using test::read_fixture;
using test::TempFile;

// The kind of each payload, and the packet type it came from where that is all that is kept.
std::string describe(const Payload& payload) {
    // The last return relies on CreatePayload being the only kind left: std::get throws for any
    // other, so a new payload kind needs its own branch here.
    if (const auto* m = std::get_if<MethodPayload>(&payload)) {
        return "method " + std::to_string(m->method_id) + (m->arena_update ? " roster" : "");
    }
    if (const auto* u = std::get_if<UnknownPayload>(&payload)) {
        return "unknown " + std::to_string(u->packet_type);
    }
    return "create " + std::get<CreatePayload>(payload).nickname;
}

// A template because the strict read's packets and the walk's entries are different types that
// both have a payload member.
template <class Entries>
std::vector<std::string> describe_all(const Entries& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries) {
        out.push_back(describe(e.payload));
    }
    return out;
}

// Other tests rely on these positions: the create packet is at index 1, the allies' roster at 2
// and the enemies' at 4.
const std::vector<std::string> kBattle = {"unknown 22", "create Tester_One", "method 47 roster",
                                          "unknown 1",  "method 48 roster",  "method 49",
                                          "unknown 7",  "method 50 roster",  "unknown 3"};
// One clock for each entry of kBattle. The values are exact in binary floating point, so the tests
// can compare them with plain equality.
const std::vector<float> kBattleClocks = {0.0f, 0.0f, 0.5f, 0.75f, 1.0f, 1.25f, 1.5f, 2.0f, 2.5f};

// The optional fields keep an absent value apart from an empty or zero one: Enemy_Four has the
// clan tag "" where Enemy_Three has none, and Ally_Three has prebattle 0 where the fourth ally has
// none. The gun marks are signed and wider than a byte, as -3 and 300 show.
struct ExpectedPlayer {
    const char* nickname;
    std::uint32_t account_id;
    std::uint32_t team;
    std::optional<std::string> clan_tag;
    std::optional<std::uint32_t> prebattle_id;
    std::optional<std::uint16_t> vehicle;
    std::optional<std::int32_t> gun_marks;
    std::vector<std::string> boosters;
};

// ALLIES and ENEMIES of make_fixtures.py
const std::vector<ExpectedPlayer> kAllies = {
    {"Tester_One", 1001, 1, "KST", 501, 0x3A01, 3, {"booster_xp", "booster_credits"}},
    {"Ally_Two", 1002, 1, "KST", 501, 513, 300, {}},
    {"Ally_Three", 1003, 1, {}, 0, {}, -3, {}},
    {"\xd0\xa1\xd0\xbe\xd1\x8e\xd0\xb7\xd0\xbd\xd0\xb8\xd0\xba_"
     "\xd0\xa7\xd0\xb5\xd1\x82\xd1\x8b\xd1\x80\xd0\xb5",
     1004,
     1,
     {},
     {},
     0xFFFF,
     {},
     {}},
};
const std::vector<ExpectedPlayer> kEnemies = {
    {"Enemy_One", 2001, 2, "ZX", 777, 0x4321, 0, {}},
    {"Enemy_Two", 2002, 2, "ZX", 777, 0x4322, {}, {"booster_free_xp"}},
    {"Enemy_Three", 0, 2, {}, {}, 0x4323, {}, {}},
    {"Enemy_Four", 2004, 2, "", {}, {}, 255, {}},
};

// Checks a roster in order, player by player. A failed ASSERT leaves only this function, so the
// calling test carries on after it; a payload of another kind makes std::get throw instead.
void expect_roster(const Payload& payload, const std::vector<ExpectedPlayer>& expected) {
    const auto& method = std::get<MethodPayload>(payload);
    ASSERT_TRUE(method.arena_update && method.arena_update->players);
    const auto& players = method.arena_update->players->players;
    ASSERT_EQ(players.size(), expected.size());
    for (std::size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE(expected[i].nickname);
        const Player& p = players[i];
        EXPECT_EQ(p.nickname, expected[i].nickname);
        EXPECT_EQ(p.account_id, expected[i].account_id);
        EXPECT_EQ(p.team_number, expected[i].team);
        EXPECT_EQ(p.clan_tag, expected[i].clan_tag);
        EXPECT_EQ(p.prebattle_id, expected[i].prebattle_id);
        EXPECT_EQ(vehicle_id(p), expected[i].vehicle);
        // Only the type inside the gun marks is compared. Wrapping it in an optional lets a player
        // without marks match an expected {}.
        EXPECT_EQ(p.gun_marks ? std::optional(p.gun_marks->type) : std::nullopt, expected[i].gun_marks);
        EXPECT_EQ(p.boosters, expected[i].boosters);
    }
}

TEST(StrictRead, ReadsEveryPacketOfABattle) {
    const Bytes file = read_fixture("battle.wotreplay");
    auto data = read_replay_data(file);
    ASSERT_TRUE(data) << data.error().message();
    EXPECT_EQ(data->header_text, R"({"clientVersion":"10.4.0","battleType":1})");
    EXPECT_EQ(describe_all(data->packets), kBattle);
    // The header has 15 fixed bytes: 4 of magic, 8 more, two one-byte text lengths and the byte
    // after the second text. The first text adds 3 bytes here and header_text 41, so the first
    // frame starts at 59.
    std::size_t offset = 15 + 3 + data->header_text.size();
    for (std::size_t i = 0; i < data->packets.size(); ++i) {
        const Packet& p = data->packets[i];
        EXPECT_EQ(p.clock, kBattleClocks[i]);
        // the owned payload bytes are the file's bytes after each 12-byte frame
        ASSERT_LE(offset + 12 + p.payload_bytes.size(), file.size());
        EXPECT_TRUE(std::equal(p.payload_bytes.begin(), p.payload_bytes.end(), file.begin() + offset + 12));
        offset += 12 + p.payload_bytes.size();
    }
    // Each step of the loop moved on by one frame and its payload, so ending at the file's size
    // proves that the packets lie back to back with nothing left over.
    EXPECT_EQ(offset, file.size());

    const auto& create = std::get<CreatePayload>(data->packets[1].payload);
    // No two bytes of these values are alike, so a swapped byte order or a field read from the
    // wrong place would show.
    EXPECT_EQ(create.value64, 0x0102030405060708u);
    EXPECT_EQ(create.value32, 0x0A0B0C0Du);
    EXPECT_EQ(create.base_player_create->account_database_ids->size(), 8u);
    expect_roster(data->packets[2].payload, kAllies);
    expect_roster(data->packets[4].payload, kEnemies);
    EXPECT_EQ(std::get<MethodPayload>(data->packets[4].payload).update_kind, 2u);
}

// The path and the byte overload of walk_packets must agree with the lists that the strict read is
// held to.
TEST(Walk, SeesTheSamePacketsAsTheStrictReadFromTheFileOrMemory) {
    const Bytes file = read_fixture("battle.wotreplay");
    auto from_memory = walk_packets(file);
    auto from_file = walk_packets(test::fixture_path("battle.wotreplay"));
    ASSERT_TRUE(from_memory) << from_memory.error();
    ASSERT_TRUE(from_file) << from_file.error();
    EXPECT_EQ(describe_all(*from_memory), kBattle);
    EXPECT_EQ(describe_all(*from_file), kBattle);
    for (std::size_t i = 0; i < kBattle.size(); ++i) {
        EXPECT_EQ((*from_memory)[i].clock, kBattleClocks[i]);
    }
    expect_roster((*from_file)[4].payload, kEnemies);
}

// The header length worked out in ReadsEveryPacketOfABattle, as a constant: 59, from which the
// battle's packets run to the end of the file.
constexpr std::size_t kBattleHeader = 15 + 3 + 41;

// The battle's header, then its packets repeated until there are at least `size` bytes, so that
// packets straddle the ends of the readers' chunks; `copies` is how many times they were repeated.
Bytes repeated_battle(std::size_t size, std::size_t& copies) {
    const Bytes battle = read_fixture("battle.wotreplay");
    const auto packets = std::span(battle).subspan(kBattleHeader);
    Bytes large(battle.begin(), battle.begin() + static_cast<std::ptrdiff_t>(kBattleHeader));
    // Whole copies only, so the result ends at a packet boundary and may pass `size` by up to one
    // copy. The loop sets `copies` to 0 itself, whatever the caller passed in.
    for (copies = 0; large.size() < size; ++copies) {
        large.insert(large.end(), packets.begin(), packets.end());
    }
    return large;
}

TEST(BothModes, ReadALargeFileAcrossTheirBufferBoundariesAlike) {
    const Bytes battle = read_fixture("battle.wotreplay");
    const std::size_t header = kBattleHeader;
    std::size_t copies = 0;
    Bytes large = repeated_battle(1'500'000, copies);
    // The cut falls inside the last packet, so exactly one packet is lost. The battle is 3065
    // bytes, of which 3006 are packets, so 499 copies reach 1,500,053 bytes and the walks must
    // return 499 * 9 - 1 = 4490 packets.
    large.resize(large.size() - 100); // and a cut last packet
    TempFile file("data.wotreplay", large);
    auto from_file = walk_packets(file.path());
    auto from_memory = walk_packets(large);
    ASSERT_TRUE(from_file && from_memory);
    ASSERT_EQ(from_file->size(), copies * kBattle.size() - 1);
    ASSERT_EQ(describe_all(*from_file), describe_all(*from_memory));
    for (std::size_t i = 0; i < from_file->size(); ++i) {
        ASSERT_EQ((*from_file)[i].clock, kBattleClocks[i % kBattle.size()]) << i;
    }
    EXPECT_FALSE(open_replay_input(file.path())); // the cut packet fails the strict read

    // Drops what is left of the cut copy: 3065 - 59 - 100 = 2906 bytes, which leaves 498 whole
    // copies behind the header.
    large.resize(large.size() - (battle.size() - header - 100)); // now ends at a packet boundary
    TempFile whole("data.wotreplay", large);
    auto strict = open_replay_input(whole.path());
    ASSERT_TRUE(strict);
    // Both readings are of the file just written. A failed walk has no value to dereference, so
    // this line counts on the walk succeeding.
    EXPECT_EQ(describe_all(strict->packets), describe_all(*walk_packets(whole.path())));
}

// A file larger than one request is walked in place; a writer that appends while the walk runs must
// not be missed, nor the rest of the packet the file was cut in when the walk opened it.
TEST(Walk, ReadsOnToWhatAWriterAppendsWhileALargeFileIsWalked) {
    std::size_t copies = 0;
    const Bytes whole = repeated_battle(3 * kWalkRequestSize, copies);
    const std::size_t first_look =
        whole.size() - 4000; // inside the long last packet of the copy before the last
    // The file starts out without its last 4000 bytes, so when the walk opens it the data stops in
    // the middle of a packet.
    TempFile file("data.wotreplay", std::span(whole).first(first_look));

    // Appends the missing bytes from inside the walk's first callback. The growth therefore
    // happens during the walk without a second thread, at the same point in every run.
    struct Appending final : WalkSink {
        void add(WalkEntry&& entry) override {
            // True only for the first packet, because the entry is pushed after this block. The
            // writer's destructor closes the file at the end of the block, so the new bytes are
            // written out before the walk goes on.
            if (entries.empty()) {
                std::ofstream writer(path, std::ios::binary | std::ios::app);
                writer.write(reinterpret_cast<const char*>(rest.data()),
                             static_cast<std::streamsize>(rest.size()));
            }
            entries.push_back(std::move(entry));
        }
        std::filesystem::path path;
        // A view into the test's own `whole`, which has to outlive the walk.
        std::span<const std::uint8_t> rest;
        std::vector<WalkEntry> entries;
    } sink;
    sink.path = file.path();
    sink.rest = std::span(whole).subspan(first_look);
    ASSERT_TRUE(walk_packets(file.path(), sink));
    // The full count includes the packet that was cut at first and the copy appended after it.
    EXPECT_EQ(sink.entries.size(), copies * kBattle.size());
    EXPECT_EQ(describe_all(sink.entries), describe_all(*walk_packets(whole)));
}

TEST(Walk, EndsWithTheRosterSoFarWhenAnotherProcessShrinksTheFileDuringTheWalk) {
    std::size_t copies = 0;
    const Bytes whole = repeated_battle(3 * kWalkRequestSize, copies);
    TempFile file("data.wotreplay", whole);

    struct Shrinking final : WalkSink {
        void add(WalkEntry&& entry) override {
            if (entries.empty()) {
                std::error_code error;
                std::filesystem::resize_file(path, kBattleHeader + 100, error);
                shrunk = !error;
            }
            entries.push_back(std::move(entry));
        }
        std::filesystem::path path;
        std::vector<WalkEntry> entries;
        bool shrunk = false;
    } sink;
    sink.path = file.path();
    // what was read before the cut stands, as a read error or as the first packets: never a signal
    const auto walked = walk_packets(file.path(), sink);
    ASSERT_FALSE(sink.entries.empty());
    if (sink.shrunk) {
        EXPECT_LT(sink.entries.size(), copies * kBattle.size());
    } else {
        // Windows refuses to shrink a file while a view of it is mapped: the walk then sees it all
        EXPECT_EQ(sink.entries.size(), copies * kBattle.size());
    }
    EXPECT_EQ(describe(sink.entries.front().payload), kBattle.front());
    if (!walked) {
        EXPECT_FALSE(walked.error().empty());
    }
}

// One packet of `type` whose payload is `length` bytes of `fill`.
void append_packet(Bytes& out, std::uint32_t type, std::uint32_t length, std::uint8_t fill) {
    for (const std::uint32_t field : {length, type, std::uint32_t{0}}) { // the clock is 0.0
        for (int i = 0; i < 4; ++i) {
            // Lowest byte first, as the frame stores it: a length of 4000, 0x0FA0, becomes A0 0F
            // 00 00. Three such fields make up the 12-byte frame.
            out.push_back(static_cast<std::uint8_t>(field >> (8 * i)));
        }
    }
    out.resize(out.size() + length, fill);
}

TEST(Walk, WalksALargeFileViewByViewToThePacketsOfTheSameBytesInMemory) {
    // the battle, packets across the ends of several views, one packet longer than a view, and the
    // battle again with its last packet cut
    const Bytes battle = read_fixture("battle.wotreplay");
    const auto battle_packets = std::span(battle).subspan(kBattleHeader);
    Bytes large(battle.begin(), battle.end());
    std::size_t packets = kBattle.size();
    // Adds packets until `large` has at least `size` bytes and counts them in `packets`. Payload
    // lengths run from 4000 to 4096, so packet ends keep shifting instead of falling at a regular
    // distance from the ends of the views.
    const auto fill_to = [&](std::size_t size) {
        for (std::uint32_t n = 0; large.size() < size; ++n, ++packets) {
            append_packet(large, 7, 4000 + n % 97, static_cast<std::uint8_t>(n));
        }
    };
    fill_to(kWalkViewSize + kWalkViewSize / 3);
    // With 1000 bytes more than a view, this packet cannot fit into one wherever it starts.
    append_packet(large, 3, kWalkViewSize + 1000, 0x5a);
    // The target is relative to the current size, so another half view of ordinary packets follows
    // the long one and shows that the walk picks up again after it.
    fill_to(large.size() + kWalkViewSize / 2);
    large.insert(large.end(), battle_packets.begin(), battle_packets.end() - 100);
    // One for the long packet and eight for the second battle, whose last packet lacks 100 bytes.
    // fill_to has already counted its own.
    packets += 1 + kBattle.size() - 1;
    TempFile file("data.wotreplay", large);
    auto from_file = walk_packets(file.path());
    ASSERT_TRUE(from_file) << from_file.error();
    EXPECT_EQ(from_file->size(), packets);
    EXPECT_EQ(describe_all(*from_file), describe_all(*walk_packets(large)));
}

// Each packet's frame, stream offset and bytes, as the walk hands them out before decoding.
struct Frames final : FrameSink {
    void add(const PacketFrame& frame, std::span<const std::uint8_t> payload, std::uint64_t offset) override {
        // The payload is copied out of the span, so the record does not depend on the walk's
        // buffer once the call is over.
        seen.push_back({frame.packet_type, frame.clock, offset, Bytes(payload.begin(), payload.end())});
    }
    std::vector<std::tuple<std::uint32_t, float, std::uint64_t, Bytes>> seen;
};

TEST(Walk, SlidesItsWindowInAnyRequestSizeToTheSamePackets) {
    // requests of one byte, of less than a frame, of a frame and one byte, and of more than the file
    for (const char* fixture : {"battle.wotreplay", "live_cut.wotreplay", "trailing_length.wotreplay"}) {
        const Bytes file = read_fixture(fixture);
        Frames in_memory;
        ASSERT_TRUE(walk_frames(file, in_memory));
        // As many frames as decoded packets: walk_packets drops none of them, not even in the
        // recordings that end with an unfinished frame.
        ASSERT_EQ(in_memory.seen.size(), walk_packets(file)->size());
        for (std::size_t request : {std::size_t{1}, std::size_t{5}, std::size_t{13}, std::size_t{100},
                                    std::size_t{64 * 1024}, kWalkRequestSize}) {
            SCOPED_TRACE(std::string(fixture) + " in requests of " + std::to_string(request));
            SpanByteSource source(file);
            // A new sink for each request size, since `seen` only grows and would otherwise still
            // hold the previous run.
            Frames windowed;
            ASSERT_TRUE(walk_frames(source, request, windowed));
            // Compares type, clock, stream offset and payload bytes together, so a window that
            // slid by a wrong amount shows even when the number of packets is right.
            EXPECT_EQ(windowed.seen, in_memory.seen);
        }
    }
}

TEST(BothModes, TreatTheHeaderEdgesAlike) {
    // small_header.wotreplay: magic, 8 bytes, n1 = 0, n2 = 2 "{}", 1 byte, then one 15-byte packet
    const Bytes file = read_fixture("small_header.wotreplay");
    // The 15-byte packet is a 12-byte frame with 3 bytes of payload, so the header ends at 17 and
    // the packet at 32.
    ASSERT_EQ(file.size(), 17u + 15u);
    // packets each mode returns for the first `length` bytes; nothing: it fails with a short read
    struct Case {
        std::size_t length;
        std::optional<std::size_t> strict;
        std::optional<std::size_t> walk;
    };
    // The boundary is the 4-byte length field that starts at 17. At 20 only three of its bytes are
    // there, and both modes take that as the end of the stream. At 21 the field is complete, so
    // the strict read expects the rest of the packet up to 32, and 31 still fails.
    const Case cases[] = {
        {0, {}, {}},  {3, {}, {}}, {12, {}, {}}, {13, {}, {}}, // n1 = 0 and no byte for n2
        {15, {}, {}},                                          // inside the second text
        {16, {}, {}},                                          // right after the second text
        {17, 0, 0},   {20, 0, 0}, // right after the byte that follows it; then inside a length field
        {21, {}, 0},              // a frame started: the strict read fails, the walk stops before it
        {31, {}, 0},  {32, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::span<const std::uint8_t> cut(file.data(), c.length);
        auto strict = read_replay_data(cut);
        if (c.strict) {
            ASSERT_TRUE(strict) << strict.error().message();
            EXPECT_EQ(strict->packets.size(), *c.strict);
            // The strict read returns the header text even when no packet follows.
            EXPECT_EQ(strict->header_text, "{}");
        } else {
            ASSERT_FALSE(strict);
            EXPECT_EQ(strict.error().message(), kShortReadMessage);
        }
        auto walk = walk_packets(cut);
        if (c.walk) {
            ASSERT_TRUE(walk) << walk.error();
            EXPECT_EQ(walk->size(), *c.walk);
        } else {
            ASSERT_FALSE(walk);
            EXPECT_EQ(walk.error(), kShortReadMessage);
        }
    }
}

TEST(BothModes, RejectAWrongMagicNumber) {
    Bytes file = read_fixture("battle.wotreplay");
    file[0] = 'P';
    file[1] = 'K';
    auto strict = read_replay_data(file);
    ASSERT_FALSE(strict);
    const auto* value = std::get_if<UnexpectedValueError>(&strict.error().value);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->expected, 0x12345678u);
    // The magic is read lowest byte first. 0x12345678 is stored as 78 56 34 12, and putting 'P'
    // (50) and 'K' (4B) over the first two bytes gives 0x12344B50.
    EXPECT_EQ(value->actual, 0x12344B50u);
    auto walk = walk_packets(file);
    ASSERT_FALSE(walk);
    EXPECT_EQ(walk.error(), "invalid magic in data.wotreplay");
}

TEST(BothModes, HandleALiveCopyCutInsideItsLastPacket) {
    auto strict = read_replay_data(read_fixture("live_cut.wotreplay"));
    ASSERT_FALSE(strict);
    EXPECT_EQ(strict.error().message(), kShortReadMessage);
    auto walk = walk_packets(read_fixture("live_cut.wotreplay"));
    ASSERT_TRUE(walk) << walk.error();
    EXPECT_EQ(describe_all(*walk), std::vector(kBattle.begin(), kBattle.end() - 1));

    // the start of a next length field is the end of a complete stream
    auto trailing = read_replay_data(read_fixture("trailing_length.wotreplay"));
    ASSERT_TRUE(trailing) << trailing.error().message();
    EXPECT_EQ(describe_all(trailing->packets), kBattle);
}

// A payload that cannot be decoded ends the strict read with an error that wraps the cause. The
// walk reports the same packet as unknown with its packet type and goes on to the next, here the
// allies' roster.
TEST(BothModes, DifferOnAPayloadThatFailsToDecode) {
    struct Case {
        const char* fixture;
        const char* inner;
    };
    for (const Case c :
         {Case{"create_too_short.wotreplay", "failed to fill whole buffer"},
          Case{"create_with_global.wotreplay", "pickle: unsupported opcode 'c' at offset 2"}}) {
        SCOPED_TRACE(c.fixture);
        const Bytes file = read_fixture(c.fixture);
        auto strict = read_replay_data(file);
        ASSERT_FALSE(strict);
        const auto* packet = std::get_if<PacketPayloadError>(&strict.error().value);
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->packet_type, 0u);
        EXPECT_EQ(packet->packet_index, 0u);
        // The offset is that of the packet's frame, right after the 59 header bytes. The offset
        // inside the second inner message counts from the start of the pickle instead.
        EXPECT_EQ(packet->offset, 15u + 3 + 41);
        ASSERT_TRUE(packet->inner);
        EXPECT_EQ(packet->inner->message(), c.inner);
        EXPECT_EQ(strict.error().message(),
                  "packet 0 at offset 59 (type 0, clock 0): " + std::string(c.inner));

        auto walk = walk_packets(file);
        ASSERT_TRUE(walk) << walk.error();
        EXPECT_EQ(describe_all(*walk), (std::vector<std::string>{"unknown 0", "method 47 roster"}));
        expect_roster((*walk)[1].payload, kAllies);
    }
}

TEST(StrictRead, RequiresAUtf8HeaderTextWhichTheWalkSkips) {
    const Bytes file = read_fixture("header_not_utf8.wotreplay");
    auto strict = read_replay_data(file);
    ASSERT_FALSE(strict);
    const auto* utf8 = std::get_if<Utf8Error>(&strict.error().value);
    ASSERT_TRUE(utf8);
    // The error carries the raw bytes of the text, since they cannot be shown as a string.
    EXPECT_EQ(utf8->bytes, (Bytes{0xFF, 0xFE, '{', '}'}));
    auto walk = walk_packets(file);
    ASSERT_TRUE(walk) << walk.error();
    EXPECT_EQ(walk->size(), 3u);
}

TEST(OpenReplayInput, ChoosesPlainStreamOrArchiveByTheFileName) {
    struct Case {
        const char* fixture;
        const char* name;
        bool reads;
    };
    // The fixture supplies the bytes and `name` the file name they are saved under. DATA.WOTREPLAY
    // and Data.Replay are taken as plain streams whatever their case, so an archive saved under
    // such a name fails. Under data_1234.wotreplay both an archive and a plain stream can be read.
    const Case cases[] = {
        {"battle.wotreplay", "DATA.WOTREPLAY", true},
        {"battle.wotreplay", "Data.Replay", true},
        {"battle.wotreplay", "data_1234.wotreplay", true}, // not an archive: read as a plain stream
        {"battle_deflated.wotbreplay", "data_1234.wotreplay", true},
        {"battle_stored.wotbreplay", "replay_2024.wotbreplay", true},
        {"battle_deflated.wotbreplay", "DATA.WOTREPLAY", false}, // the name says plain, the bytes are "PK"
        {"archive_without_entry.wotbreplay", "replay.wotbreplay", false},
        {"live_cut.wotreplay", "data.wotreplay", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " as " + c.name);
        TempFile file(c.name, read_fixture(c.fixture));
        auto data = open_replay_input(file.path());
        ASSERT_EQ(data.has_value(), c.reads);
        if (data) {
            EXPECT_EQ(describe_all(data->packets), kBattle);
        }
    }
    EXPECT_FALSE(open_replay_input(test::fixture_path("no_such_file.wotreplay")));
    EXPECT_FALSE(open_replay_input(test::fixture_path("")));
}

TEST(Walk, FallsBackOnTheBytesOfAnArchiveWithoutTheEntry) {
    auto walk = walk_packets(test::fixture_path("archive_without_entry.wotbreplay"));
    ASSERT_FALSE(walk);
    // The archive's own bytes are then walked as a plain stream, and the "PK" they start with
    // fails the magic check.
    EXPECT_EQ(walk.error(), "invalid magic in data.wotreplay");
    auto missing = walk_packets(test::fixture_path("no_such_file.wotreplay"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().rfind("cannot open file", 0), 0u) << missing.error();
}

} // namespace
} // namespace kestrova::replay
