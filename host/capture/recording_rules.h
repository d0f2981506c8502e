#pragma once

// Pure rules of the game's recording folders: which names are recording folders, which live file
// names the game writes, and which of several recording folders is the current one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace kestrova {

// The live file inside a recording folder, tried in this order (WoT Blitz, then Tanks Blitz).
inline constexpr std::array<std::wstring_view, 2> live_file_names{L"data.wotreplay", L"data.replay"};

// Whether a folder name (UTF-8, last path component) has the form of a recording folder. Byte
// lengths and case-sensitive comparisons: the game writes these names itself.
bool is_recording_folder_name(std::string_view name);

// The index of the time (ms since 1970) closest to `now`; on equal distances the earlier one.
// `times` must not be empty.
std::size_t closest_to_now(std::span<const std::uint64_t> times, std::uint64_t now) noexcept;

// Which extra recording folders have been tried for removal in the present battle. A removal that
// is refused (Controlled Folder Access guards Documents, a file held open inside) is refused again
// on the next poll, so each folder is tried once for each battle, the battle being told by the
// folder kept beside them and the time it was created.
class ExtraFolderAttempts {
public:
    // True the first time `folder` comes up while `kept` (created at `kept_created`) is the battle.
    bool first_try(std::wstring_view kept, std::uint64_t kept_created, std::wstring_view folder);

private:
    std::wstring battle_;
    std::uint64_t battle_created_ = 0;
    std::set<std::wstring, std::less<>> tried_;
};

} // namespace kestrova
