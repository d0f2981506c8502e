#pragma once

#include <windows.h>

#include <atomic>

namespace kestrova::overlay {

// The running overlay thread, as its starter published it; both 0 when there is none. The hotkey
// loop, the menus and the battle pipeline read it from their own threads, so the pair is read and
// written as one. The handle is the starter's: use it only through the calls below.
struct OverlayThreadRef {
    HANDLE handle = nullptr;
    DWORD id = 0;
};

OverlayThreadRef current_overlay_thread() noexcept;

// Publishes (or, with {}, clears) the overlay thread. The caller keeps owning the handle.
void publish_overlay_thread(OverlayThreadRef thread) noexcept;

// Whether a published overlay thread exists and has not ended yet.
bool overlay_thread_running() noexcept;

// Posts a thread message to the overlay thread while one exists; false (nothing posted) otherwise.
// A post that reaches a thread which is just ending is lost without harm.
bool post_to_overlay(UINT message, WPARAM wparam) noexcept;

// 1 while an overlay restart is under way; F2 presses are ignored meanwhile.
std::atomic<int>& overlay_restarting() noexcept;

} // namespace kestrova::overlay
