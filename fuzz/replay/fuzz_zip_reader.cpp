// An archive in memory: look up "data.wotreplay", inflate it to its end, then read it strictly.
#include <cstddef>
#include <cstdint>

#include <kestrova/replay/reader.h>

#include "zip/central_directory.h"
#include "zip/entry_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kestrova::replay;
    zip::MemoryInput input(std::span<const std::uint8_t>(data, size));
    auto entry = zip::find_entry(input, "data.wotreplay");
    if (!entry || !*entry) {
        return 0;
    }
    if (auto reader = zip::EntryReader::open(input, **entry)) {
        std::uint8_t chunk[4096];
        for (auto got = reader->read(chunk); got && *got != 0; got = reader->read(chunk)) {
        }
    }
    if (auto reader = zip::EntryReader::open(input, **entry)) {
        (void)read_replay_data(*reader);
    }
    return 0;
}
