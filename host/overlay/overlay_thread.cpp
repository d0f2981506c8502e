#include "overlay/overlay_thread.h"

#include <atomic>

namespace kestrova::overlay {
namespace {

// Interim: nothing starts an overlay thread yet, so both stay 0 and every post is dropped; the
// overlay window code publishes its thread here when it starts one.
std::atomic<HANDLE> thread_handle{nullptr};
std::atomic<DWORD> thread_id{0};

} // namespace

OverlayThreadRef current_overlay_thread() noexcept {
    return {thread_handle.load(), thread_id.load()};
}

void publish_overlay_thread(OverlayThreadRef thread) noexcept {
    thread_id.store(thread.id);
    thread_handle.store(thread.handle);
}

bool post_to_overlay(UINT message, WPARAM wparam) noexcept {
    const OverlayThreadRef thread = current_overlay_thread();
    if (thread.handle == nullptr || thread.id == 0) {
        return false;
    }
    return ::PostThreadMessageW(thread.id, message, wparam, 0) != FALSE;
}

std::atomic<int>& overlay_restarting() noexcept {
    static std::atomic<int> restarting{0};
    return restarting;
}

} // namespace kestrova::overlay
