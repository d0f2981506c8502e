#pragma once

// Process-wide state of the battle pipeline, shared by the F1 capture, the battle monitor and the
// F2 hotkey.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace kestrova::pipeline {

// 1 once an F1 capture produced a players file with statistics; never reset.
std::atomic<int>& auto_capture_armed() noexcept;

// 1 while the battle monitor runs an automatic capture; taken with a compare-and-swap from 0.
std::atomic<int>& monitor_capture_busy() noexcept;

// Held while a capture publishes its result (work-folder tidy-up, last_players_file, overlay
// restart) or replaces its players file by a more complete one, so that an F1 capture and an
// automatic one that finish together take turns instead of undoing each other.
std::mutex& capture_publish_mutex() noexcept;

// F1 and automatic captures running now; while there are others, a tidy-up leaves their copies alone.
std::atomic<int>& captures_running() noexcept;

// Captures published so far: a capture that fails can tell whether another one has shown its players
// since it started.
std::atomic<std::uint64_t>& captures_published() noexcept;

// The players file of the latest successful capture, if any.
std::optional<std::wstring> last_players_file();
void set_last_players_file(const std::wstring& path);

// The players file ("players_*.json", case-insensitive) in `folder` with the latest write time.
std::optional<std::wstring> find_newest_players_file(const std::wstring& folder);

} // namespace kestrova::pipeline
