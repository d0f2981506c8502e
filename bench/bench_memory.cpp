// Peak memory of reading a recording, as a ratio to its inflated size, from a deflated archive and
// as a plain stream: the strict read, which holds every packet, and the export's read, which keeps
// only the roster. Two recordings have long payloads, one is dense (many small packets, most of
// them without roster data), where what is held per packet shows. Each read runs in a child process
// of its own, so that its peak resident size is its own; an empty read in the same kind of child
// gives the baseline that is subtracted.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include <kestrova/replay/reader.h>

#include "export/export_players.h"
#include "synthetic_recording.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void put(Bytes& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// A stream of `payloads` packets of type 5 (never decoded) of `payload_size` bytes each.
Bytes stream_of(std::size_t payloads, std::size_t payload_size) {
    Bytes out;
    put(out, kestrova::replay::kReplayMagic, 4);
    put(out, 0, 8);
    out.push_back(0); // first header text: empty
    out.push_back(2); // second header text
    out.insert(out.end(), {'{', '}'});
    out.push_back(0);
    for (std::size_t i = 0; i < payloads; ++i) {
        put(out, payload_size, 4);
        put(out, 5, 4);
        put(out, 0, 4);
        out.resize(out.size() + payload_size, static_cast<std::uint8_t>(i));
    }
    return out;
}

// A ZIP archive holding `entry` deflated under the name "data.wotreplay".
Bytes archive_of(const Bytes& entry) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    Bytes deflated(deflateBound(&z, static_cast<uLong>(entry.size())));
    z.next_in = const_cast<Bytes::value_type*>(entry.data());
    z.avail_in = static_cast<uInt>(entry.size());
    z.next_out = deflated.data();
    z.avail_out = static_cast<uInt>(deflated.size());
    deflate(&z, Z_FINISH);
    deflated.resize(z.total_out);
    deflateEnd(&z);
    const auto crc = crc32(0, entry.data(), static_cast<uInt>(entry.size()));
    const std::string name = "data.wotreplay";

    Bytes out;
    const auto common = [&](Bytes& b) {
        put(b, 20, 2); // version needed
        put(b, 0, 2);  // flags
        put(b, 8, 2);  // deflated
        put(b, 0, 4);  // time and date
        put(b, crc, 4);
        put(b, deflated.size(), 4);
        put(b, entry.size(), 4);
        put(b, name.size(), 2);
        put(b, 0, 2); // extra
    };
    put(out, 0x04034b50, 4);
    common(out);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), deflated.begin(), deflated.end());
    const std::size_t directory = out.size();
    put(out, 0x02014b50, 4);
    put(out, 20, 2); // version made by
    common(out);
    put(out, 0, 2); // comment
    put(out, 0, 2); // disk
    put(out, 0, 2); // internal attributes
    put(out, 0, 4); // external attributes
    put(out, 0, 4); // local header offset
    out.insert(out.end(), name.begin(), name.end());
    const std::size_t directory_size = out.size() - directory;
    put(out, 0x06054b50, 4);
    put(out, 0, 4);
    put(out, 1, 2);
    put(out, 1, 2);
    put(out, directory_size, 4);
    put(out, directory, 4);
    put(out, 0, 2);
    return out;
}

enum class Reader { kStrict, kExport };

// Peak resident bytes of a child that reads `path` with `reader`, and whether the strict read saw
// `packets` packets or the export's read found a roster of `accounts` accounts.
std::pair<double, bool> peak_of_read(Reader reader, const std::filesystem::path& path, std::size_t packets,
                                     std::size_t accounts) {
    const pid_t child = fork();
    if (child == 0) {
        bool ok = false;
        if (reader == Reader::kStrict) {
            const auto data = kestrova::replay::open_replay_input(path);
            ok = data && data->packets.size() == packets;
        } else {
            const auto roster = kestrova::core::read_roster(path);
            ok = roster && roster->tables.accounts.size() == accounts;
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {static_cast<double>(usage.ru_maxrss) * 1024.0, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Shape {
    std::string title;
    Bytes stream;
    std::size_t packets = 0;
    std::size_t accounts = 0;
};

struct Baselines {
    double strict = 0;
    double export_read = 0;
};

void print_peak(const char* name, Reader reader, double above, double inflated) {
    std::printf("  %-18s %-12s peak %7.1f MB above the baseline: %.2f x inflated size%s\n", name,
                reader == Reader::kStrict ? "strict read" : "export read", above / (1 << 20),
                above / inflated, reader == Reader::kExport ? " (goal below 1.5)" : "");
}

// Prints the peak of both reads of one recording shape in both forms, and of the export's read of
// the plain stream cut inside its last packet; false when a read failed.
bool measure(const std::filesystem::path& folder, Shape shape, const Baselines& baselines) {
    const double inflated = static_cast<double>(shape.stream.size());
    // gone before the children start: they would count the parent's pages as their own
    write_file(folder / "data.wotreplay", shape.stream);
    write_file(folder / "battle.wotbreplay", archive_of(shape.stream));
    // a live copy ends inside its last packet: the strict read fails there and the walk reads again
    std::filesystem::create_directories(folder / "cut");
    write_file(folder / "cut" / "data.wotreplay", std::span(shape.stream).first(shape.stream.size() - 1));
    Bytes().swap(shape.stream);
    std::printf("%s, %.1f MB inflated, archive %.2f MB\n", shape.title.c_str(), inflated / (1 << 20),
                static_cast<double>(std::filesystem::file_size(folder / "battle.wotbreplay")) / (1 << 20));
    bool ok = true;
    for (const char* name : {"battle.wotbreplay", "data.wotreplay"}) {
        for (const Reader reader : {Reader::kStrict, Reader::kExport}) {
            const auto [peak, read_ok] = peak_of_read(reader, folder / name, shape.packets, shape.accounts);
            ok &= read_ok;
            const double above =
                peak - (reader == Reader::kStrict ? baselines.strict : baselines.export_read);
            print_peak(name, reader, above, inflated);
        }
    }
    const auto [peak, read_ok] =
        peak_of_read(Reader::kExport, folder / "cut" / "data.wotreplay", shape.packets - 1, shape.accounts);
    ok &= read_ok;
    print_peak("data.wotreplay cut", Reader::kExport, peak - baselines.export_read, inflated);
    return ok;
}

Shape payloads_shape(std::size_t payloads, std::size_t payload_size) {
    return {std::to_string(payloads) + (payloads == 1 ? " payload of " : " payloads of ") +
                std::to_string(payload_size >> 20) + " MB",
            stream_of(payloads, payload_size), payloads, 0};
}

// the accounts that the roster packets of our fixture battle name
constexpr std::size_t kFixtureAccounts = 9;

Shape dense_shape() {
    const auto recording = kestrova::bench::synthetic_recording(
        std::filesystem::path(KESTROVA_TEST_DATA) / "replay" / "battle.wotreplay", 8u << 20,
        kestrova::bench::PacketSizes::kDense);
    return {"dense: " + std::to_string(recording.packets) + " packets of 16 to 128 bytes, " +
                std::to_string(recording.roster_packets) + " with roster data",
            recording.bytes, recording.packets, kFixtureAccounts};
}

} // namespace

int main() {
    const auto folder =
        std::filesystem::temp_directory_path() / ("kestrova-bench-memory-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    write_file(folder / "empty.wotreplay", stream_of(0, 0));
    Baselines baselines;
    bool ok = true;
    for (const Reader reader : {Reader::kStrict, Reader::kExport}) {
        const auto [baseline, read_ok] = peak_of_read(reader, folder / "empty.wotreplay", 0, 0);
        (reader == Reader::kStrict ? baselines.strict : baselines.export_read) = baseline;
        ok &= read_ok;
    }
    // one payload as long as the whole recording is the worst case for a payload held twice
    ok &= measure(folder, payloads_shape(1, 256u << 20), baselines);
    ok &= measure(folder, payloads_shape(16, 16u << 20), baselines);
    ok &= measure(folder, dense_shape(), baselines);
    std::filesystem::remove_all(folder);
    if (!ok) {
        std::printf("FAILED: a read did not see every packet\n");
        return 1;
    }
    return 0;
}
