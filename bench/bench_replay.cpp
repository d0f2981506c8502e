// Times, in one run, the raw read of a 20 MB recording, the strict read and the walk, and prints
// the ratios to the raw read. Rounds are interleaved so that drift of the machine hits all three.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <kestrova/replay/reader.h>

#include "synthetic_recording.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cheapest way to get the file's bytes: one buffer of the file's size, filled by the stream.
std::size_t raw_read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
    auto buffer = std::make_unique_for_overwrite<char[]>(size);
    in.read(buffer.get(), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount());
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F>
double time_ms(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const auto recording = kestrova::bench::synthetic_recording(
        std::filesystem::path(KESTROVA_TEST_DATA) / "replay" / "battle.wotreplay", 20u << 20);
    const auto folder = std::filesystem::temp_directory_path() /
                        ("kestrova-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "data.wotreplay"; // the live file's name: read as a plain stream
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(recording.bytes.data()),
                  static_cast<std::streamsize>(recording.bytes.size()));
    }

    std::vector<double> raw, strict, walk;
    bool consistent = true;
    for (int round = 0; round < rounds; ++round) {
        std::size_t got = 0;
        raw.push_back(time_ms([&] { got = raw_read(path); }));
        consistent &= got == recording.bytes.size();
        std::size_t strict_packets = 0, walk_packets = 0;
        strict.push_back(time_ms([&] {
            auto data = kestrova::replay::open_replay_input(path);
            strict_packets = data ? data->packets.size() : 0;
        }));
        walk.push_back(time_ms([&] {
            auto entries = kestrova::replay::walk_packets(path);
            walk_packets = entries ? entries->size() : 0;
        }));
        consistent &= strict_packets == recording.packets && walk_packets == recording.packets;
    }
    std::filesystem::remove_all(folder);

    const double r = median(raw), s = median(strict), w = median(walk);
    std::printf("recording: %.1f MB, %zu packets (%zu roster packets), %d rounds, medians\n",
                static_cast<double>(recording.bytes.size()) / (1 << 20), recording.packets,
                recording.roster_packets, rounds);
    std::printf("raw read     %8.2f ms\n", r);
    std::printf("strict read  %8.2f ms\n", s);
    std::printf("walk         %8.2f ms\n", w);
    std::printf("walk/raw   = %.2f (goal 1.3)\n", w / r);
    std::printf("strict/raw = %.2f (goal 3)\n", s / r);
    if (!consistent) {
        std::printf("FAILED: a reader did not see every packet\n");
        return 1;
    }
    return 0;
}
