#pragma once

// The file-system calls every host folder shares: each written once, each answering "no" or
// "nothing" instead of failing.

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::win32 {

// A path that names an existing entry other than a folder (opened or locked files included).
bool is_regular_file(const std::filesystem::path& path) noexcept;

// What tells one version of a file from the next without opening it: a rewrite changes its last
// write time (and mostly its size).
struct FileStamp {
    std::uint64_t size = 0;
    std::uint64_t last_write = 0; // FILETIME ticks

    bool operator==(const FileStamp&) const = default;
};

// The stamp of an existing entry other than a folder; nothing for anything else.
std::optional<FileStamp> regular_file_stamp(const std::filesystem::path& path) noexcept;

enum class EntryKind { folder, regular_file };

// An absolute path of MAX_PATH characters or more in the extended form ("\\?\C:\..." or
// "\\?\UNC\server\..."), which the wide calls take at any length whatever the system's
// long-path setting; anything else unchanged.
std::wstring extended_length_path(std::wstring_view path);

// The entries of `kind` directly in `folder`, in listing order. A listing that fails part way gives
// what was read so far; a folder that cannot be listed gives none.
std::vector<std::filesystem::path> folder_entries(const std::filesystem::path& folder, EntryKind kind);

// The same, saying whether the listing went to its end: a decision over the whole folder (which
// recording folder is the newest) must not be taken on part of it.
struct FolderListing {
    std::vector<std::filesystem::path> entries;
    bool complete = true;
};
FolderListing list_folder(const std::filesystem::path& folder, EntryKind kind);

// Writes every byte, in as many WriteFile calls as it takes; false on the first failed one.
bool write_all(HANDLE file, std::span<const unsigned char> bytes) noexcept;

// An environment variable's value; nothing when it is missing or empty.
std::optional<std::wstring> environment_value(const wchar_t* name);

// Sets an environment variable for this process; an empty value removes it. The runtime's call keeps
// its own copy of the environment and the Win32 one, which the core reads, in step.
void set_environment_value(const wchar_t* name, std::wstring_view value);

} // namespace kestrova::win32
