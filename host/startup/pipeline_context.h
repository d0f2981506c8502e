#pragma once

#include <cstdint>
#include <string>

namespace kestrova {

// ClientKind values; the kind is asked at every Run and never stored.
namespace client_kind {
inline constexpr std::int32_t steam_or_wargaming = 1;
inline constexpr std::int32_t microsoft_store = 2;
inline constexpr std::int32_t lesta = 3;
} // namespace client_kind

// The record of a Run. Start-up builds it, the menus fill it, and the hotkey handlers and the battle
// monitor each take their own copy when the hotkey loop starts.
struct PipelineContext {
    std::wstring monitored_folder; // active recording folder, else the replays folder; empty until Run
    std::wstring work_folder;      // the data folder
    std::int32_t client_kind = client_kind::steam_or_wargaming;
    std::int32_t sort_mode = 1; // 1..4 as stored in "sort_mode"
};

} // namespace kestrova
