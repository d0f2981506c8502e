// The strict read over bytes, checked against the walk: a stream that reads strictly has exactly
// the same packets, decoded the same way, in the tolerant walk.
#include <cstddef>
#include <cstdint>

#include <kestrova/replay/reader.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto strict = kestrova::replay::read_replay_data(bytes);
    auto walk = kestrova::replay::walk_packets(bytes);
    if (!strict) {
        (void)strict.error().message();
        return 0;
    }
    if (!walk || walk->size() != strict->packets.size()) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i < walk->size(); ++i) {
        if ((*walk)[i].payload.index() != strict->packets[i].payload.index()) {
            __builtin_trap();
        }
    }
    return 0;
}
