/*
 * Judges recording folders from names and times alone, without touching the disk; only the record
 * of folders already tried keeps state between calls.
 */
#include "capture/recording_rules.h"

namespace kestrova {

bool is_recording_folder_name(std::string_view name) {
    // "recording___<nick>__.wotbreplay", possibly with something after it
    if (name.starts_with("recording___") && name.size() >= 26 &&
        name.find("__.wotbreplay") != std::string_view::npos) {
        return true;
    }
    if (!name.starts_with("recording_")) {
        return false;
    }
    // Each minimum is one byte more than prefix and suffix together (10 + 11, 10 + 9), so
    // something must stand between them.
    return (name.size() >= 22 && name.ends_with(".wotbreplay")) ||
           (name.size() >= 20 && name.ends_with(".tbreplay"));
}

std::size_t closest_to_now(std::span<const std::uint64_t> times, std::uint64_t now) noexcept {
    const auto distance = [now](std::uint64_t time) {
        // The times are unsigned, so the smaller is taken from the larger; otherwise the
        // difference would wrap to a huge distance.
        return time > now ? time - now : now - time;
    };
    std::size_t best = 0;
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (distance(times[i]) < distance(times[best])) {
            best = i;
        }
    }
    return best;
}

bool ExtraFolderAttempts::first_try(std::wstring_view kept, std::uint64_t kept_created,
                                    std::wstring_view folder) {
    // The name alone can't tell battles apart, as the game reuses it for the next folder; a new
    // creation time also starts the tries afresh.
    if (kept != battle_ || kept_created != battle_created_) {
        battle_.assign(kept);
        battle_created_ = kept_created;
        tried_.clear();
    }
    return tried_.emplace(folder).second;
}

} // namespace kestrova
