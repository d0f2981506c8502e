#pragma once

// The system's change notifications for one folder: one overlapped read at a time, its event set
// when the read completes. The read is armed again before its report is handed out, so nothing
// that happens while the report is handled is lost; a report that did not fit says so, and its
// reader looks again at everything.

#include <windows.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "win32/handles.h"

namespace kestrova::win32 {

// What one completed read reported: the names it saw change (relative to the watched folder, as the
// system gives them), or that changes were lost and the folder must be looked at again.
struct FolderReport {
    std::vector<std::wstring> names;
    bool overflowed = false; // more happened than the buffer held: look again
    bool ended = false;      // the watch no longer reports (the folder went): open another

    [[nodiscard]] bool any() const noexcept { return overflowed || ended || !names.empty(); }
    // Whether the report may concern the file `name` (compared without regard to case, as the file
    // system does), in the folder or, for a watch with subfolders, in one of them: it names it, or
    // lost track.
    [[nodiscard]] bool may_concern(std::wstring_view name) const;
};

// Whether change notifications are wanted: KESTROVA_FOLDER_NOTIFICATIONS=0 turns them off, so that
// every watcher falls back to its polls.
bool folder_notifications_enabled();

class FolderChanges {
public:
    // `filter`: FILE_NOTIFY_CHANGE_* flags. Nothing when notifications are off, the folder cannot be
    // opened or the system refuses to watch it (some shares and file systems cannot).
    // With `subtree`, changes in subfolders too; Wine reports on those only when they were made
    // after the watch began (inotify watches are added as folders appear).
    static std::unique_ptr<FolderChanges> open(const std::filesystem::path& folder, DWORD filter,
                                               bool subtree, DWORD buffer_bytes = default_buffer_bytes);

    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;
    // Cancels the read and waits for it: the system writes into this object until then.
    ~FolderChanges();

    // Set when a read has completed; take() resets it.
    [[nodiscard]] HANDLE event() const noexcept { return event_.get(); }
    [[nodiscard]] const std::filesystem::path& folder() const noexcept { return folder_; }
    [[nodiscard]] DWORD filter() const noexcept { return filter_; }
    [[nodiscard]] bool ended() const noexcept { return ended_; }
    // After the event: the completed read's report; the next read is armed before it is decoded.
    FolderReport take();

    // 64 KB is the most a read may ask for on a share; locally it is far more than one wake collects.
    static constexpr DWORD default_buffer_bytes = 64 * 1024;

private:
    FolderChanges(std::filesystem::path folder, UniqueFile directory, UniqueEvent event, DWORD filter,
                  bool subtree, DWORD buffer_bytes);
    bool arm();

    std::filesystem::path folder_;
    UniqueFile directory_;
    UniqueEvent event_;
    OVERLAPPED overlapped_{};
    DWORD filter_;
    bool subtree_;
    bool pending_ = false;
    bool ended_ = false;
    std::size_t armed_ = 0; // the buffer the pending read fills
    // DWORD-aligned, as the system asks of the buffer
    std::array<std::vector<DWORD>, 2> buffers_;
};

// Waits until `stop` is set (true), one of the watches' events is set, or `timeout` passes (false
// for both). A null `stop`, or a null entry among the watches, is skipped.
bool wait_for_changes(HANDLE stop, std::span<FolderChanges* const> watches,
                      std::chrono::milliseconds timeout);

} // namespace kestrova::win32
