/*
 * Finds the file that an export would really write, by following symbolic links from the given
 * path one at a time, and refuses a target that is not a regular file or is the recording itself,
 * while a missing file is accepted as a new one.
 */
#include "output_path.h"

#include <system_error>

namespace kestrova::tools {

namespace fs = std::filesystem;

namespace {

// the limit at which the system itself gives up on a chain of links
constexpr int max_links = 40;

} // namespace

std::expected<fs::path, std::string> players_output_path(const fs::path& recording, const fs::path& players) {
    fs::path target = players;
    std::error_code ec;
    for (int links = 0;; ++links) {
        const fs::file_status status = fs::symlink_status(target, ec);
        // A missing file may set the error code too, so the type decides: not_found is no failure
        // here.
        if (ec && status.type() != fs::file_type::not_found) {
            return std::unexpected("cannot look at the output path: " + ec.message());
        }
        if (status.type() != fs::file_type::symlink) {
            break;
        }
        // Forty links are followed; a forty-first, or a loop, ends here.
        if (links == max_links) {
            return std::unexpected("too many symbolic links at the output path");
        }
        const fs::path next = fs::read_symlink(target, ec);
        if (ec) {
            return std::unexpected("cannot read the symbolic link at the output path: " + ec.message());
        }
        // A relative link counts from its own folder: /out/p.json pointing to ../data/q.json gives
        // /out/../data/q.json.
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    const fs::file_status status = fs::status(target, ec);
    if (status.type() == fs::file_type::not_found) {
        return target;
    }
    if (ec) {
        return std::unexpected("cannot look at the output path: " + ec.message());
    }
    if (status.type() != fs::file_type::regular) {
        return std::unexpected("the output path is not a regular file; it is left as it is");
    }
    // Compares the files themselves, not their names, so another spelling of the path or a hard
    // link is recognised too.
    if (fs::equivalent(recording, target, ec)) {
        return std::unexpected("the output path is the recording itself; it is left as it is");
    }
    return target;
}

} // namespace kestrova::tools
