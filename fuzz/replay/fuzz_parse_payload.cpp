// The first byte picks the packet type (0, 8 or itself), the rest is the payload.
#include <cstddef>
#include <cstdint>

#include <kestrova/replay/reader.h>

// Parses one payload and, on success, visits its players; the results are discarded, since the run
// only looks for crashes and sanitizer reports.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // Byte 1 maps to type 8, as byte 8 itself does, so type 1 is never tried.
    const std::uint32_t type = data[0] == 0 ? 0 : data[0] == 1 ? 8 : data[0];
    auto payload = kestrova::replay::parse_payload(type, {data + 1, size - 1});
    if (!payload) {
        (void)payload.error().message();
        return 0;
    }
    // Each optional level is tested before the next is dereferenced.
    if (const auto* method = std::get_if<kestrova::replay::MethodPayload>(&*payload);
        method && method->arena_update && method->arena_update->players) {
        for (const auto& player : method->arena_update->players->players) {
            (void)kestrova::replay::vehicle_id(player);
        }
    }
    return 0;
}
