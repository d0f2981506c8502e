// Writes the benchmark's synthetic battle recording to a file, so that programs measured from the
// outside (kestrova-export, kestrova.exe with fake-game) read the same bytes as the reader benchmark.
// Usage: bench_write_recording OUT [MEGABYTES]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "synthetic_recording.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: bench_write_recording OUT [MEGABYTES]\n", stderr);
        return 2;
    }
    const long megabytes = argc > 2 ? std::max(1L, std::atol(argv[2])) : 20;
    const auto recording = kestrova::bench::synthetic_recording(KESTROVA_TEST_DATA "/replay/battle.wotreplay",
                                                                static_cast<std::size_t>(megabytes) << 20);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(recording.bytes.data()),
              static_cast<std::streamsize>(recording.bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%zu bytes, %zu packets, %zu roster packets\n", recording.bytes.size(), recording.packets,
                recording.roster_packets);
    return 0;
}
