/*
 * Tells the work folder's files apart by prefix, suffix and least length, on a copy with ASCII
 * letters lowered. The test for a temporary players file strips its ending and gives the rest to
 * the players test.
 */
#include "capture/work_file_names.h"

#include <string>

namespace kestrova {
namespace {

std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        // Bytes of multi-byte UTF-8 characters lie outside A to Z, so they pass unchanged whatever
        // the locale.
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

// Only the name is lowered, so prefix and suffix must be given in lower case.
bool named_like(std::string_view name, std::string_view prefix, std::size_t min_size,
                std::string_view suffix) {
    const std::string lowered = ascii_lower(name);
    const std::string_view view = lowered;
    return view.size() >= min_size && view.starts_with(prefix) && view.ends_with(suffix);
}

} // namespace

bool is_players_file_name(std::string_view name) {
    return named_like(name, "players_", 12, ".json");
}

bool is_temporary_copy_name(std::string_view name) {
    return named_like(name, "", 14, ".wotreplay.tmp");
}

bool is_recording_copy_name(std::string_view name) {
    return named_like(name, "data_", 14, ".wotreplay");
}

bool is_temporary_players_name(std::string_view name) {
    const std::string lowered = ascii_lower(name);
    const std::string_view view = lowered;
    constexpr std::string_view suffix = ".tmp";
    if (!view.starts_with("players_") || !view.ends_with(suffix)) {
        return false;
    }
    // For "players_7.json.1f.tmp" this leaves "players_7.json.1f"; the last dot then parts
    // "players_7.json" from the digits "1f". With "players_7.json..tmp" that dot comes last, so
    // there are no digits and the name is refused.
    const std::string_view before = view.substr(0, view.size() - suffix.size());
    const std::size_t dot = before.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == before.size() ||
        !is_players_file_name(before.substr(0, dot))) {
        return false;
    }
    return before.substr(dot + 1).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool is_temporary_of(std::string_view temporary, std::string_view players) {
    const std::string lowered = ascii_lower(temporary);
    // An empty `players` matches nothing: the name would have to begin with a dot, yet it begins
    // with "players_".
    return is_temporary_players_name(temporary) && lowered.starts_with(ascii_lower(players) + ".");
}

} // namespace kestrova
