#include "overlay/overlay_thread.h"

#include <mutex>

namespace kestrova::overlay {
namespace {

// The handle and the id are published and read together under one lock, so that no reader ever
// pairs the id of one overlay thread with the handle of another.
std::mutex& published_mutex() {
    static std::mutex mutex;
    return mutex;
}

OverlayThreadRef& published() {
    static OverlayThreadRef thread;
    return thread;
}

} // namespace

OverlayThreadRef current_overlay_thread() noexcept {
    const std::lock_guard lock(published_mutex());
    return published();
}

void publish_overlay_thread(OverlayThreadRef thread) noexcept {
    const std::lock_guard lock(published_mutex());
    published() = thread;
}

bool overlay_thread_running() noexcept {
    // under the lock: the starter closes a replaced handle only after clearing it here
    const std::lock_guard lock(published_mutex());
    const OverlayThreadRef& thread = published();
    return thread.handle != nullptr && ::WaitForSingleObject(thread.handle, 0) == WAIT_TIMEOUT;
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
