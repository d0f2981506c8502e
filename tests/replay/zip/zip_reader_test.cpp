/*
 * Reads entries out of zip archives held in memory, and checks that damaged ones are refused with
 * an exact message. read_entry takes the reader's full path: find_entry looks through the central
 * directory, EntryReader::open checks the entry, and read delivers it in chunks. layout_of finds
 * the records of an intact archive, so that a test can overwrite single header fields through
 * put16 and put32. The last test repeats some of the damage through open_replay_input.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "replay_test_support.h"
#include "zip/central_directory.h"
#include "zip/entry_reader.h"

namespace kestrova::replay::zip {
namespace {

using test::Bytes;
using test::read_fixture;

// The whole entry through the reader, or the message of its first error.
std::expected<Bytes, std::string> read_entry(const Bytes& archive, std::string_view name = "data.wotreplay") {
    MemoryInput input(archive);
    auto entry = find_entry(input, name);
    if (!entry) {
        return std::unexpected(entry.error().message());
    }
    // find_entry keeps two outcomes apart: an error for an archive it cannot read, and an empty
    // optional for a sound archive without that name.
    if (!*entry) {
        return std::unexpected("no entry");
    }
    auto reader = EntryReader::open(input, **entry);
    if (!reader) {
        return std::unexpected(reader.error().message());
    }
    Bytes out;
    // Smaller than the 3065-byte entry, so reading it takes several calls and covers the reader's
    // state between them.
    std::uint8_t chunk[1000];
    while (true) {
        auto got = reader->read(chunk);
        if (!got) {
            return std::unexpected(got.error().message());
        }
        // Only a count of 0 means that the entry ended cleanly. An error may still follow chunks
        // already delivered, and those are then thrown away with `out`.
        if (*got == 0) {
            return out;
        }
        out.insert(out.end(), chunk, chunk + *got);
    }
}

// Overwrites two bytes in place, lowest first as zip stores its numbers. The vector does not grow,
// so at + 1 must lie inside it.
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, static_cast<std::uint16_t>(v));
    put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
std::uint32_t get32(const Bytes& b, std::size_t at) {
    // The top byte is made unsigned before the shift: as an int, a byte of 0x80 or more would be
    // moved into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Offsets of the records that describe "data.wotreplay" in an archive without a comment.
struct Layout {
    std::size_t end;
    std::size_t central;
    std::size_t local;
};
Layout layout_of(const Bytes& archive) {
    // Without a comment the end record is exactly 22 bytes and the last thing in the file. Its
    // field at 16 holds the offset of the central directory.
    const std::size_t end = archive.size() - 22;
    const std::string_view name = "data.wotreplay";
    const Bytes signature = {'P', 'K', 1, 2};
    std::size_t central = get32(archive, end + 16);
    // A central header is 46 bytes followed by the name, and its field at 42 points to the local
    // header. Each search starts 4 bytes further on, past the current signature, or it would find
    // the same header again. The archive has to contain the name, as nothing else ends the loop.
    while (
        !std::equal(name.begin(), name.end(), archive.begin() + static_cast<std::ptrdiff_t>(central + 46))) {
        central =
            static_cast<std::size_t>(std::search(archive.begin() + static_cast<std::ptrdiff_t>(central + 4),
                                                 archive.end(), signature.begin(), signature.end()) -
                                     archive.begin());
    }
    return {end, central, get32(archive, central + 42)};
}

TEST(ZipReader, InflatesOrCopiesTheNamedEntry) {
    const Bytes stream = read_fixture("battle.wotreplay");
    for (const char* name : {"battle_stored.wotbreplay", "battle_deflated.wotbreplay"}) {
        auto entry = read_entry(read_fixture(name));
        ASSERT_TRUE(entry) << name << ": " << entry.error();
        EXPECT_EQ(*entry, stream) << name;
    }
    // entry names match exactly, case included
    auto other = read_entry(read_fixture("archive_without_entry.wotbreplay"));
    EXPECT_EQ(other.error(), "no entry");
    // The same archive does yield an entry under its exact name, so the "no entry" above comes
    // from the capital letter alone.
    EXPECT_TRUE(read_entry(read_fixture("archive_without_entry.wotbreplay"), "Data.wotreplay"));
}

TEST(ZipReader, RejectsDamagedOrUnsupportedArchives) {
    const Bytes deflated = read_fixture("battle_deflated.wotbreplay");
    const Layout at = layout_of(deflated);
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture anything and receive the layout
        // as an argument.
        void (*spoil)(Bytes&, const Layout&);
        const char* message;
    };
    // Offsets from l.end: 4 is the disk number, 8 and 10 the entry counts, 16 the directory's
    // offset. From l.central: 8 is the flags, 10 the method, 16 the CRC, 20 the compressed and 24
    // the full size, 42 the local header's offset. The deflate data starts at l.local + 44, after
    // 30 fixed bytes and the 14 of the name. A first byte of 0xFF there announces the reserved
    // block type 3, which no valid stream has.
    const Case cases[] = {
        {"no end record", [](Bytes& b, const Layout&) { b.resize(b.size() - 5); },
         "zip: no end of central directory record"},
        {"too short", [](Bytes& b, const Layout&) { b.resize(10); }, "zip: too short for an archive"},
        {"directory past its end",
         [](Bytes& b, const Layout& l) { put32(b, l.end + 16, get32(b, l.end + 16) + 100); },
         "zip: central directory out of bounds"},
        {"zip64 counts",
         [](Bytes& b, const Layout& l) { put16(b, l.end + 8, 0xFFFF), put16(b, l.end + 10, 0xFFFF); },
         "zip: zip64 archives are not supported"},
        {"zip64 sizes", [](Bytes& b, const Layout& l) { put32(b, l.central + 20, 0xFFFF'FFFF); },
         "zip: zip64 archives are not supported"},
        {"several disks", [](Bytes& b, const Layout& l) { put16(b, l.end + 4, 1); },
         "zip: archives on several disks are not supported"},
        {"central signature", [](Bytes& b, const Layout& l) { b[l.central] = 'X'; },
         "zip: bad central directory signature"},
        {"local signature", [](Bytes& b, const Layout& l) { b[l.local] = 'X'; },
         "zip: bad local header signature"},
        {"local header past the data",
         [](Bytes& b, const Layout& l) { put32(b, l.central + 42, get32(b, l.end + 16)); },
         "zip: local header out of bounds"},
        {"data past the directory",
         [](Bytes& b, const Layout& l) { put32(b, l.central + 20, get32(b, l.end + 16)); },
         "zip: entry data out of bounds"},
        {"method", [](Bytes& b, const Layout& l) { put16(b, l.central + 10, 12); },
         "zip: compression method 12 is not supported"},
        {"encrypted", [](Bytes& b, const Layout& l) { b[l.central + 8] |= 1; },
         "zip: encrypted entries are not supported"},
        {"crc", [](Bytes& b, const Layout& l) { b[l.central + 16] ^= 1; }, "zip: entry CRC-32 mismatch"},
        {"declared longer",
         [](Bytes& b, const Layout& l) { put32(b, l.central + 24, get32(b, l.central + 24) + 1); },
         "zip: the entry's size does not match its directory: 3065 bytes, 3066 declared"},
        {"declared shorter",
         [](Bytes& b, const Layout& l) { put32(b, l.central + 24, get32(b, l.central + 24) - 1); },
         "zip: entry CRC-32 mismatch"},
        {"deflate data", [](Bytes& b, const Layout& l) { std::fill_n(b.begin() + l.local + 44, 8, 0xFF); },
         "zip: corrupt deflate data"},
        {"deflate data cut", [](Bytes& b, const Layout& l) { put32(b, l.central + 20, 100); },
         "zip: deflate data ends early"},
    };
    for (const auto& c : cases) {
        // Each case damages its own copy, so the offsets taken from the intact archive hold and no
        // damage carries over.
        Bytes spoilt = deflated;
        c.spoil(spoilt, at);
        auto entry = read_entry(spoilt);
        ASSERT_FALSE(entry) << c.what;
        EXPECT_EQ(entry.error(), c.message) << c.what;
    }
    // more entries counted than the directory holds: the search runs out of directory
    Bytes overcounted = deflated;
    put16(overcounted, at.end + 8, 3);
    put16(overcounted, at.end + 10, 3);
    // The name must be absent: a search for an entry that exists could stop before it reaches the
    // header that is counted but not there.
    EXPECT_EQ(read_entry(overcounted, "absent").error(), "zip: central directory truncated");
}

TEST(ZipReader, FindsTheEndRecordBehindAComment) {
    Bytes archive = read_fixture("battle_stored.wotbreplay");
    // a comment that itself holds an end-record signature, as the last thing in the file
    const Bytes comment = {'P', 'K', 5, 6, 'x', 'y'};
    // The comment's length is in the last two bytes of the end record. It has to be set before the
    // insert, while those are still the last bytes of the archive.
    put16(archive, archive.size() - 2, static_cast<std::uint16_t>(comment.size()));
    archive.insert(archive.end(), comment.begin(), comment.end());
    auto entry = read_entry(archive);
    ASSERT_TRUE(entry) << entry.error();
    EXPECT_EQ(*entry, read_fixture("battle.wotreplay"));
}

// The strict read ends cleanly only where the entry's data ends cleanly: an entry that fails its
// CRC or size check at its end must not pass as a sound recording with the damaged bytes.
TEST(ArchiveStrictRead, RefusesAnEntryThatFailsItsCheck) {
    struct Case {
        const char* what;
        const char* fixture;
        void (*spoil)(Bytes&, const Layout&);
    };
    const Case cases[] = {
        {"a changed data byte", "battle_stored.wotbreplay",
         [](Bytes& b, const Layout& l) {
             // The local header's 30 fixed bytes are followed by the name and an extra field,
             // whose lengths are at 26 and 28. The data starts after both.
             const std::size_t data = l.local + 30 + (b[l.local + 26] | b[l.local + 27] << 8) +
                                      (b[l.local + 28] | b[l.local + 29] << 8);
             // The last byte of the stored stream belongs to the payload of its last packet, of a
             // kind that is kept as unknown. Every packet thus still decodes, and only the CRC
             // reveals the change.
             b[data + get32(b, l.central + 20) - 1] ^= 0x20;
         }},
        {"a changed CRC", "battle_deflated.wotbreplay",
         [](Bytes& b, const Layout& l) {
             b[l.central + 16] ^= 1;
         }},
        {"declared longer than its data", "battle_deflated.wotbreplay",
         [](Bytes& b, const Layout& l) {
             put32(b, l.central + 24, get32(b, l.central + 24) + 1);
         }},
    };
    for (const auto& c : cases) {
        Bytes archive = read_fixture(c.fixture);
        {
            // Shows first that the intact archive opens under this name, so the later refusal is
            // due to the damage. The inner scope ends this file before another of the same name is
            // made.
            const test::TempFile intact("battle.wotbreplay", archive);
            ASSERT_TRUE(open_replay_input(intact.path())) << c.what;
        }
        c.spoil(archive, layout_of(archive));
        const test::TempFile spoilt("battle.wotbreplay", archive);
        // the plain fallback then fails on "PK", so nothing is read at all
        EXPECT_FALSE(open_replay_input(spoilt.path())) << c.what;
    }
}

} // namespace
} // namespace kestrova::replay::zip
