#pragma once

// One Kestrova per user: a second copy would fight the first for the hotkeys (taking fallback
// keys, and its F2 reaching the first's windows) and for the files in the data folder.

#include <optional>
#include <string>

#include "win32/handles.h"

namespace kestrova {

// The mutex that marks a running Kestrova; held until the process ends.
class SingleInstance {
public:
    // The claim under `name`, or nothing when another holder has it (or it cannot be made: then a
    // second copy is the lesser harm, and the claim is taken as made).
    static std::optional<SingleInstance> claim(const std::wstring& name);
    // The name for the current user and data folder, in the session's namespace. A player has one
    // data folder; copies started on data folders of their own (as tests do) share nothing and may
    // run side by side.
    static std::wstring name_for_user(const std::wstring& data_folder);

private:
    explicit SingleInstance(win32::UniqueHandle<win32::traits::KernelObject> mutex)
        : mutex_(std::move(mutex)) {}
    win32::UniqueHandle<win32::traits::KernelObject> mutex_;
};

} // namespace kestrova
