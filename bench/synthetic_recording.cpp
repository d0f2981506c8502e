/*
 * Builds a replay byte stream in memory for the benchmarks and counts its packets, so that a
 * reader's result can be checked against it. The header and the packets of types 0 and 8 come
 * unchanged from a source recording; packets with random payloads fill the rest up to the target
 * size. The generator's seed is fixed, so one build gives the same bytes for the same arguments.
 */
#include "synthetic_recording.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace kestrova::bench {

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t load32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

struct Source {
    Bytes header;
    std::vector<Bytes> roster; // whole framed packets of types 0 and 8
};

// Throws below 15 bytes, the length of a header with two empty texts; a file that cannot be opened
// reads as empty and ends there too.
Source read_source(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes file(std::istreambuf_iterator<char>(in), {});
    if (file.size() < 15) {
        throw std::runtime_error("cannot read " + path.string());
    }
    const std::size_t n1 = file[12];
    // 12 fixed bytes, two texts each behind a length byte, and one closing byte: texts of 0 and 2
    // bytes give 15 + 0 + 2 = 17.
    const std::size_t start = 15 + n1 + file[13 + n1];
    Source source{Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(start)), {}};
    for (std::size_t p = start; p + 12 <= file.size();) {
        // The length field counts only the payload, so the 12 bytes of length, type and clock are
        // added to reach the next packet.
        const std::size_t end = p + 12 + load32(&file[p]);
        const std::uint32_t type = load32(&file[p + 4]);
        if (type == 0 || type == 8) {
            source.roster.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(p),
                                       file.begin() + static_cast<std::ptrdiff_t>(end));
        }
        p = end;
    }
    return source;
}

} // namespace

Recording synthetic_recording(const std::filesystem::path& roster_source, std::size_t target_size,
                              PacketSizes sizes) {
    const Source source = read_source(roster_source);
    Recording out{source.header, 0, 0};
    out.bytes.reserve(target_size + 16 * 1024);
    std::mt19937 random(20240501);
    // packet sizes of a battle: mostly position and state updates, some larger entity updates
    std::discrete_distribution<int> size_class = sizes == PacketSizes::kBattle
                                                     ? std::discrete_distribution<int>({70, 25, 5})
                                                     : std::discrete_distribution<int>({1});
    // kDense always draws class 0, hence 16 to 128 bytes; kBattle draws the three classes at 70,
    // 25 and 5 percent.
    std::uniform_int_distribution<int> small(16, 128), medium(129, 1024), large(1025, 8192);
    std::uniform_int_distribution<int> type_pick(0, 9);
    std::uniform_int_distribution<int> byte(0, 255);
    constexpr std::uint32_t kTypes[] = {1, 2, 3, 5, 7, 10, 22, 8, 8, 8}; // type 8 with other methods
    float clock = 0;
    std::size_t next_roster = 0;
    while (out.bytes.size() < target_size) {
        // the roster arrives early in a battle, then repeats in later updates
        if (next_roster < source.roster.size() && out.packets % 2000 == 10) {
            // Each source packet goes in once, at packet index 10, 2010, 4010 and so on, with its
            // own clock; those left when the target size is reached are dropped.
            out.bytes.insert(out.bytes.end(), source.roster[next_roster].begin(),
                             source.roster[next_roster].end());
            ++next_roster;
            ++out.roster_packets;
            ++out.packets;
            continue;
        }
        const int cls = size_class(random);
        const auto size = static_cast<std::uint32_t>(cls == 0   ? small(random)
                                                     : cls == 1 ? medium(random)
                                                                : large(random));
        const std::uint32_t type = kTypes[type_pick(random)];
        put32(out.bytes, size);
        put32(out.bytes, type);
        clock += 0.016f;
        std::uint32_t clock_bits;
        static_assert(sizeof clock_bits == sizeof clock);
        std::memcpy(&clock_bits, &clock, sizeof clock);
        put32(out.bytes, clock_bits);
        const std::size_t body = out.bytes.size();
        for (std::uint32_t i = 0; i < size; ++i) {
            out.bytes.push_back(static_cast<std::uint8_t>(byte(random)));
        }
        if (type == 8) {
            // a method other than the three roster methods, so only its id is read
            const std::uint32_t method = 60 + static_cast<std::uint32_t>(byte(random));
            // The method id is bytes 4 to 7 of the payload, low byte first, here 60 to 315; the
            // smallest payload of 16 bytes has room for it.
            for (int i = 0; i < 4; ++i) {
                out.bytes[body + 4 + static_cast<std::size_t>(i)] =
                    static_cast<std::uint8_t>(method >> (8 * i));
            }
        }
        ++out.packets;
    }
    return out;
}

} // namespace kestrova::bench
