/*
 * Finds one named entry in a ZIP archive and works out where its data starts. The search runs
 * backwards from the end of the input to the end record, which gives the place of the central
 * directory; that directory is loaded whole and walked record by record until the name matches.
 * Only then is the entry's local header read, because the data offset depends on lengths stored
 * there. Offsets taken from the archive are checked against the end record or the directory start
 * before they are used, and every failure comes back as an error value.
 */
#include "zip/central_directory.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bytes/byte_cursor.h"

namespace kestrova::replay::zip {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kMaxComment = 0xFFFF;

std::unexpected<ReplayError> bad(std::string what) {
    return std::unexpected(ReplayError{IoError{"zip: " + what}});
}

// `position` is the record's absolute offset in the input and serves as the upper bound for the
// directory.
struct EndRecord {
    std::uint64_t position = 0;
    std::uint64_t directory_offset = 0;
    std::uint32_t directory_size = 0;
    std::uint16_t entries = 0;
};

std::expected<EndRecord, ReplayError> find_end_record(RandomAccessInput& input) {
    const std::uint64_t size = input.size();
    if (size < kEndSize) {
        return bad("too short for an archive");
    }
    // the end record is the last 22 bytes plus a comment of up to 65535 bytes
    const std::size_t tail_size =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndSize + kMaxComment));
    const std::uint64_t tail_start = size - tail_size;
    std::vector<std::uint8_t> tail(tail_size);
    if (auto ok = input.read_at(tail_start, tail); !ok) {
        return std::unexpected(ok.error());
    }
    // Going backwards makes the last fitting record win. The size check above keeps the start from
    // wrapping: a tail of 100 bytes gives 79, so the first `at` tried is 78, and 0 is still
    // visited.
    for (std::size_t at = tail_size - kEndSize + 1; at-- > 0;) {
        const std::uint8_t* p = tail.data() + at;
        if (load_le<std::uint32_t>(p) != kEndSignature) {
            continue;
        }
        // The comment has to fit in the tail, but bytes may follow it. With a tail of 100 and `at`
        // 78, a comment length of 0 fits and 5 does not.
        const std::uint16_t comment = load_le<std::uint16_t>(p + 20);
        if (at + kEndSize + comment > tail_size) {
            continue; // a signature inside the comment of the real record
        }
        const std::uint16_t disk = load_le<std::uint16_t>(p + 4);
        const std::uint16_t directory_disk = load_le<std::uint16_t>(p + 6);
        const std::uint16_t disk_entries = load_le<std::uint16_t>(p + 8);
        EndRecord end{tail_start + at, load_le<std::uint32_t>(p + 16), load_le<std::uint32_t>(p + 12),
                      load_le<std::uint16_t>(p + 10)};
        // The locator sits directly before the end record; the test of `at` keeps this backward
        // read inside the tail.
        const bool has_zip64_locator =
            at >= kZip64LocatorSize &&
            load_le<std::uint32_t>(p - kZip64LocatorSize) == kZip64LocatorSignature;
        // A field with all bits set means that the real value is in a zip64 record.
        if (has_zip64_locator || end.entries == 0xFFFF || end.directory_size == 0xFFFF'FFFF ||
            end.directory_offset == 0xFFFF'FFFF) {
            return bad("zip64 archives are not supported");
        }
        if (disk != 0 || directory_disk != 0 || disk_entries != end.entries) {
            return bad("archives on several disks are not supported");
        }
        // The offset is compared first so that the subtraction cannot wrap. This also limits the
        // buffer that `find_entry` allocates to less than the input's size.
        if (end.directory_offset > end.position || end.directory_size > end.position - end.directory_offset) {
            return bad("central directory out of bounds");
        }
        return end;
    }
    return bad("no end of central directory record");
}

// The local header has its own name and extra lengths, which may differ from the central ones. A
// header at 100 with lengths 8 and 4 gives 100 + 30 + 8 + 4 = 142. The result may lie past
// `limit`, so the caller has to check it.
std::expected<std::uint64_t, ReplayError> data_offset(RandomAccessInput& input, std::uint64_t header_offset,
                                                      std::uint64_t limit) {
    std::uint8_t header[kLocalSize];
    if (header_offset > limit || limit - header_offset < kLocalSize ||
        !input.read_at(header_offset, header)) {
        return bad("local header out of bounds");
    }
    if (load_le<std::uint32_t>(header) != kLocalSignature) {
        return bad("bad local header signature");
    }
    return header_offset + kLocalSize + load_le<std::uint16_t>(header + 26) +
           load_le<std::uint16_t>(header + 28);
}

} // namespace

std::expected<std::optional<EntryLocation>, ReplayError> find_entry(RandomAccessInput& input,
                                                                    std::string_view name) {
    auto end = find_end_record(input);
    if (!end) {
        return std::unexpected(end.error());
    }
    std::vector<std::uint8_t> directory(end->directory_size);
    if (auto ok = input.read_at(end->directory_offset, directory); !ok) {
        return std::unexpected(ok.error());
    }
    ByteCursor in(directory);
    for (std::uint32_t i = 0; i < end->entries; ++i) {
        auto fixed = in.take(kCentralSize);
        if (!fixed) {
            return bad("central directory truncated");
        }
        const std::uint8_t* p = fixed->data();
        if (load_le<std::uint32_t>(p) != kCentralSignature) {
            return bad("bad central directory signature");
        }
        // Name, extra field and comment follow the fixed part in this order; all three must be
        // consumed, even without a match, to reach the next record.
        auto entry_name = in.take(load_le<std::uint16_t>(p + 28));
        if (!entry_name || !in.skip(static_cast<std::size_t>(load_le<std::uint16_t>(p + 30)) +
                                    load_le<std::uint16_t>(p + 32))) {
            return bad("central directory truncated");
        }
        // The first match decides when names repeat. The checks below apply to that entry alone,
        // so an unsupported neighbour does no harm.
        if (std::string_view(reinterpret_cast<const char*>(entry_name->data()), entry_name->size()) != name) {
            continue;
        }
        const std::uint16_t flags = load_le<std::uint16_t>(p + 8);
        const std::uint16_t method = load_le<std::uint16_t>(p + 10);
        EntryLocation entry{static_cast<Method>(method), 0, load_le<std::uint32_t>(p + 20),
                            load_le<std::uint32_t>(p + 24), load_le<std::uint32_t>(p + 16)};
        const std::uint32_t header_offset = load_le<std::uint32_t>(p + 42);
        if (flags & 1) {
            return bad("encrypted entries are not supported");
        }
        if (method != 0 && method != 8) {
            return bad("compression method " + std::to_string(method) + " is not supported");
        }
        if (entry.compressed_size == 0xFFFF'FFFF || entry.uncompressed_size == 0xFFFF'FFFF ||
            header_offset == 0xFFFF'FFFF) {
            return bad("zip64 archives are not supported");
        }
        // `EntryReader` copies stored data up to the uncompressed size, so a larger value there
        // would read past the entry.
        if (entry.method == Method::stored && entry.compressed_size != entry.uncompressed_size) {
            return bad("stored entry with two sizes");
        }
        // entry data lies between its local header and the central directory
        auto start = data_offset(input, header_offset, end->directory_offset);
        if (!start) {
            return std::unexpected(start.error());
        }
        // With the directory at 500 and data at 142, up to 358 compressed bytes fit.
        if (*start > end->directory_offset || entry.compressed_size > end->directory_offset - *start) {
            return bad("entry data out of bounds");
        }
        entry.data_offset = *start;
        return entry;
    }
    return std::optional<EntryLocation>{};
}

} // namespace kestrova::replay::zip
