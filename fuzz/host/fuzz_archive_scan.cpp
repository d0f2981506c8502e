// The host's scan for the recording's local header in a finished replay archive, fed the way the
// file is read: in chunks whose sizes come from the input. However the bytes are cut, the scan
// must find the same entry as when they come in one piece, and keep back no more than it must.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "capture/archive_scan.h"

namespace {

constexpr std::size_t longest_header = kestrova::LocalHeaderScanner::header_size + 2 * 0xFFFF;

bool same(const std::optional<kestrova::LocalEntry>& a, const std::optional<kestrova::LocalEntry>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    return !a || (a->data_offset == b->data_offset && a->method == b->method &&
                  a->compressed_size == b->compressed_size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    // the first byte sets the chunk length (1 to 256 bytes), the rest is the archive
    const std::size_t chunk = static_cast<std::size_t>(data[0]) + 1;
    const std::span<const unsigned char> archive(data + 1, size - 1);

    kestrova::LocalHeaderScanner whole("data.wotreplay");
    const std::optional<kestrova::LocalEntry> expected = whole.feed(archive);

    kestrova::LocalHeaderScanner pieces("data.wotreplay");
    std::optional<kestrova::LocalEntry> found;
    for (std::size_t at = 0; at < archive.size() && !found; at += chunk) {
        found = pieces.feed(archive.subspan(at, std::min(chunk, archive.size() - at)));
        if (!found && pieces.pending() > longest_header + chunk) {
            std::abort(); // kept back more than one unfinished header
        }
    }
    if (!same(found, expected)) {
        std::abort();
    }
    if (found && found->data_offset > archive.size()) {
        std::abort(); // an entry's data cannot start past the bytes read
    }
    return 0;
}
